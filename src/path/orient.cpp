// The up vectors of a path, for --orient; see orient.h.
#include "orient.h"

namespace orient {

namespace {

template <class Ext> void Orient_Path(const bool *Moving)
{
    OrientRec<Ext> Up;
    for (int k = 0; k < PointCnt; k++)
        Up.Frame(k, Moving[k]);
}

} // namespace

void Orient_Path_Native(const bool *Moving) { Orient_Path<long double>(Moving); }

void Orient_Path_Soft(const bool *Moving) { Orient_Path<SoftExt>(Moving); }

} // namespace orient
