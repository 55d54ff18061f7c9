// Writes the vector file: adversarial operands of every operation of the
// software arithmetic with the x87's results, for the builds that have no
// x87 to compare with.  Runs on x86-64 only:
//   cmake --build build --target softext_vectors && build/tests/softext_vectors
#include <cstdio>

#include "path/hermite.h"
#include "softext_cases.h"

int main()
{
    if (!Native_Ext_Exact()) {
        fprintf(stderr, "Writing Vectors: long double is not the x87 extended format here\n");
        return 1;
    }
    FILE *Out = fopen(VECTORS, "wb");
    if (Out == nullptr) {
        perror("Opening Vectors");
        return 1;
    }
    CaseMaker m(VectorSeed);
    for (long i = 0; i < VectorCount; i++) {
        CaseRec c = Make_Case(m);
        Compute_Native(c);
        unsigned char Bytes[CaseBytes];
        for (int w = 0; w < 10; w++) {
            uint32_t v = w == 0 ? c.Op : c.W[w - 1];
            for (int k = 0; k < 4; k++)
                Bytes[4 * w + k] = static_cast<unsigned char>(v >> (8 * k));
        }
        if (fwrite(Bytes, 1, CaseBytes, Out) != CaseBytes) {
            perror("Writing Vectors");
            return 1;
        }
    }
    if (fclose(Out) != 0) {
        perror("Closing Vectors");
        return 1;
    }
    printf("%ld cases written to %s\n", VectorCount, VECTORS);
    return 0;
}
