// The up vectors of a path, for --orient; see orient.h.
#include "orient.h"

namespace orient {

namespace {

// True when frame k lies elsewhere than frame k - 1.
bool Moves_On(int k)
{
    return k == 0 || !Same(VPoints[k], VPoints[k - 1]);
}

template <class Ext> void Orient_Path()
{
    OrientRec<Ext> Up;
    for (int k = 0; k < PointCnt; k++)
        Up.Frame(k, Moves_On(k));
}

} // namespace

void Orient_Path_Native() { Orient_Path<long double>(); }

void Orient_Path_Soft() { Orient_Path<SoftExt>(); }

} // namespace orient
