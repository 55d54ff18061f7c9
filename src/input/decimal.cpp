// Decimal to float.  A decimal of up to 19 significant digits w with a power
// of ten q is converted by the Eisel-Lemire method: w, shifted to fill 64
// bits, is multiplied by a 128-bit approximation of 5^q, and the top bits of
// the product give the float's significand with its rounding bit.  The
// method knows when the product's error could change the rounding (low bits
// all ones where a carry could arrive, a tie that is not exact, digits
// dropped after the 19th) and then gives up; those rare numbers, and only
// they, are settled by comparing the exact decimal with the halfway point
// between two neighbouring floats in big-integer arithmetic.  Every step is
// integer arithmetic, so the result is the same whatever the machine does
// with float expressions.
#include "decimal.h"

#include <cstdint>
#include <cstring>

#include "../core/float_layout.h"
#include "../core/wide_int.h"

namespace {

const int SmallestPow10 = -65; // below 10^-65 every 19-digit decimal is 0
const int LargestPow10 = 38;   // from 10^39 on every decimal is infinite

// 5^q for q from SmallestPow10 to LargestPow10, normalised to 128 bits (top
// bit set): truncated for q >= 0; for q < 0 the reciprocal, rounded up and
// then truncated.  High word first.
const uint64_t Pow5[LargestPow10 - SmallestPow10 + 1][2] = {
    {0x86CCBB52EA94BAEAu, 0x98E947129FC2B4E9u}, // 5^-65
    {0xA87FEA27A539E9A5u, 0x3F2398D747B36224u}, // 5^-64
    {0xD29FE4B18E88640Eu, 0x8EEC7F0D19A03AADu}, // 5^-63
    {0x83A3EEEEF9153E89u, 0x1953CF68300424ACu}, // 5^-62
    {0xA48CEAAAB75A8E2Bu, 0x5FA8C3423C052DD7u}, // 5^-61
    {0xCDB02555653131B6u, 0x3792F412CB06794Du}, // 5^-60
    {0x808E17555F3EBF11u, 0xE2BBD88BBEE40BD0u}, // 5^-59
    {0xA0B19D2AB70E6ED6u, 0x5B6ACEAEAE9D0EC4u}, // 5^-58
    {0xC8DE047564D20A8Bu, 0xF245825A5A445275u}, // 5^-57
    {0xFB158592BE068D2Eu, 0xEED6E2F0F0D56712u}, // 5^-56
    {0x9CED737BB6C4183Du, 0x55464DD69685606Bu}, // 5^-55
    {0xC428D05AA4751E4Cu, 0xAA97E14C3C26B886u}, // 5^-54
    {0xF53304714D9265DFu, 0xD53DD99F4B3066A8u}, // 5^-53
    {0x993FE2C6D07B7FABu, 0xE546A8038EFE4029u}, // 5^-52
    {0xBF8FDB78849A5F96u, 0xDE98520472BDD033u}, // 5^-51
    {0xEF73D256A5C0F77Cu, 0x963E66858F6D4440u}, // 5^-50
    {0x95A8637627989AADu, 0xDDE7001379A44AA8u}, // 5^-49
    {0xBB127C53B17EC159u, 0x5560C018580D5D52u}, // 5^-48
    {0xE9D71B689DDE71AFu, 0xAAB8F01E6E10B4A6u}, // 5^-47
    {0x9226712162AB070Du, 0xCAB3961304CA70E8u}, // 5^-46
    {0xB6B00D69BB55C8D1u, 0x3D607B97C5FD0D22u}, // 5^-45
    {0xE45C10C42A2B3B05u, 0x8CB89A7DB77C506Au}, // 5^-44
    {0x8EB98A7A9A5B04E3u, 0x77F3608E92ADB242u}, // 5^-43
    {0xB267ED1940F1C61Cu, 0x55F038B237591ED3u}, // 5^-42
    {0xDF01E85F912E37A3u, 0x6B6C46DEC52F6688u}, // 5^-41
    {0x8B61313BBABCE2C6u, 0x2323AC4B3B3DA015u}, // 5^-40
    {0xAE397D8AA96C1B77u, 0xABEC975E0A0D081Au}, // 5^-39
    {0xD9C7DCED53C72255u, 0x96E7BD358C904A21u}, // 5^-38
    {0x881CEA14545C7575u, 0x7E50D64177DA2E54u}, // 5^-37
    {0xAA242499697392D2u, 0xDDE50BD1D5D0B9E9u}, // 5^-36
    {0xD4AD2DBFC3D07787u, 0x955E4EC64B44E864u}, // 5^-35
    {0x84EC3C97DA624AB4u, 0xBD5AF13BEF0B113Eu}, // 5^-34
    {0xA6274BBDD0FADD61u, 0xECB1AD8AEACDD58Eu}, // 5^-33
    {0xCFB11EAD453994BAu, 0x67DE18EDA5814AF2u}, // 5^-32
    {0x81CEB32C4B43FCF4u, 0x80EACF948770CED7u}, // 5^-31
    {0xA2425FF75E14FC31u, 0xA1258379A94D028Du}, // 5^-30
    {0xCAD2F7F5359A3B3Eu, 0x096EE45813A04330u}, // 5^-29
    {0xFD87B5F28300CA0Du, 0x8BCA9D6E188853FCu}, // 5^-28
    {0x9E74D1B791E07E48u, 0x775EA264CF55347Eu}, // 5^-27
    {0xC612062576589DDAu, 0x95364AFE032A819Eu}, // 5^-26
    {0xF79687AED3EEC551u, 0x3A83DDBD83F52205u}, // 5^-25
    {0x9ABE14CD44753B52u, 0xC4926A9672793543u}, // 5^-24
    {0xC16D9A0095928A27u, 0x75B7053C0F178294u}, // 5^-23
    {0xF1C90080BAF72CB1u, 0x5324C68B12DD6339u}, // 5^-22
    {0x971DA05074DA7BEEu, 0xD3F6FC16EBCA5E04u}, // 5^-21
    {0xBCE5086492111AEAu, 0x88F4BB1CA6BCF585u}, // 5^-20
    {0xEC1E4A7DB69561A5u, 0x2B31E9E3D06C32E6u}, // 5^-19
    {0x9392EE8E921D5D07u, 0x3AFF322E62439FD0u}, // 5^-18
    {0xB877AA3236A4B449u, 0x09BEFEB9FAD487C3u}, // 5^-17
    {0xE69594BEC44DE15Bu, 0x4C2EBE687989A9B4u}, // 5^-16
    {0x901D7CF73AB0ACD9u, 0x0F9D37014BF60A11u}, // 5^-15
    {0xB424DC35095CD80Fu, 0x538484C19EF38C95u}, // 5^-14
    {0xE12E13424BB40E13u, 0x2865A5F206B06FBAu}, // 5^-13
    {0x8CBCCC096F5088CBu, 0xF93F87B7442E45D4u}, // 5^-12
    {0xAFEBFF0BCB24AAFEu, 0xF78F69A51539D749u}, // 5^-11
    {0xDBE6FECEBDEDD5BEu, 0xB573440E5A884D1Cu}, // 5^-10
    {0x89705F4136B4A597u, 0x31680A88F8953031u}, // 5^-9
    {0xABCC77118461CEFCu, 0xFDC20D2B36BA7C3Eu}, // 5^-8
    {0xD6BF94D5E57A42BCu, 0x3D32907604691B4Du}, // 5^-7
    {0x8637BD05AF6C69B5u, 0xA63F9A49C2C1B110u}, // 5^-6
    {0xA7C5AC471B478423u, 0x0FCF80DC33721D54u}, // 5^-5
    {0xD1B71758E219652Bu, 0xD3C36113404EA4A9u}, // 5^-4
    {0x83126E978D4FDF3Bu, 0x645A1CAC083126EAu}, // 5^-3
    {0xA3D70A3D70A3D70Au, 0x3D70A3D70A3D70A4u}, // 5^-2
    {0xCCCCCCCCCCCCCCCCu, 0xCCCCCCCCCCCCCCCDu}, // 5^-1
    {0x8000000000000000u, 0x0000000000000000u}, // 5^0
    {0xA000000000000000u, 0x0000000000000000u}, // 5^1
    {0xC800000000000000u, 0x0000000000000000u}, // 5^2
    {0xFA00000000000000u, 0x0000000000000000u}, // 5^3
    {0x9C40000000000000u, 0x0000000000000000u}, // 5^4
    {0xC350000000000000u, 0x0000000000000000u}, // 5^5
    {0xF424000000000000u, 0x0000000000000000u}, // 5^6
    {0x9896800000000000u, 0x0000000000000000u}, // 5^7
    {0xBEBC200000000000u, 0x0000000000000000u}, // 5^8
    {0xEE6B280000000000u, 0x0000000000000000u}, // 5^9
    {0x9502F90000000000u, 0x0000000000000000u}, // 5^10
    {0xBA43B74000000000u, 0x0000000000000000u}, // 5^11
    {0xE8D4A51000000000u, 0x0000000000000000u}, // 5^12
    {0x9184E72A00000000u, 0x0000000000000000u}, // 5^13
    {0xB5E620F480000000u, 0x0000000000000000u}, // 5^14
    {0xE35FA931A0000000u, 0x0000000000000000u}, // 5^15
    {0x8E1BC9BF04000000u, 0x0000000000000000u}, // 5^16
    {0xB1A2BC2EC5000000u, 0x0000000000000000u}, // 5^17
    {0xDE0B6B3A76400000u, 0x0000000000000000u}, // 5^18
    {0x8AC7230489E80000u, 0x0000000000000000u}, // 5^19
    {0xAD78EBC5AC620000u, 0x0000000000000000u}, // 5^20
    {0xD8D726B7177A8000u, 0x0000000000000000u}, // 5^21
    {0x878678326EAC9000u, 0x0000000000000000u}, // 5^22
    {0xA968163F0A57B400u, 0x0000000000000000u}, // 5^23
    {0xD3C21BCECCEDA100u, 0x0000000000000000u}, // 5^24
    {0x84595161401484A0u, 0x0000000000000000u}, // 5^25
    {0xA56FA5B99019A5C8u, 0x0000000000000000u}, // 5^26
    {0xCECB8F27F4200F3Au, 0x0000000000000000u}, // 5^27
    {0x813F3978F8940984u, 0x4000000000000000u}, // 5^28
    {0xA18F07D736B90BE5u, 0x5000000000000000u}, // 5^29
    {0xC9F2C9CD04674EDEu, 0xA400000000000000u}, // 5^30
    {0xFC6F7C4045812296u, 0x4D00000000000000u}, // 5^31
    {0x9DC5ADA82B70B59Du, 0xF020000000000000u}, // 5^32
    {0xC5371912364CE305u, 0x6C28000000000000u}, // 5^33
    {0xF684DF56C3E01BC6u, 0xC732000000000000u}, // 5^34
    {0x9A130B963A6C115Cu, 0x3C7F400000000000u}, // 5^35
    {0xC097CE7BC90715B3u, 0x4B9F100000000000u}, // 5^36
    {0xF0BDC21ABB48DB20u, 0x1E86D40000000000u}, // 5^37
    {0x96769950B50D88F4u, 0x1314448000000000u}, // 5^38
};

// The bits of the float nearest w * 10^q (w nonzero, q from SmallestPow10 to
// LargestPow10), without the sign.  Sure is cleared when the product's error
// leaves the rounding in doubt; the bits are then those of a float at most
// one step from the answer.
uint32_t Eisel_Lemire(uint64_t w, int q, bool &Sure)
{
    Sure = true;
    int lz = Clz64(w);
    w <<= lz;
    const uint64_t *p = Pow5[q - SmallestPow10];
    uint64_t Hi, Lo;
    Multiply_Wide(w, p[0], Hi, Lo);
    // 24 bits of significand, the rounding bit and one more may sit in the
    // top 26 bits of Hi; when the 38 below them are all ones, the truncated
    // power's low half could carry into them.
    const uint64_t Below = 0xFFFFFFFFFFFFFFFFu >> 26;
    if ((Hi & Below) == Below) {
        uint64_t Hi2, Lo2;
        Multiply_Wide(w, p[1], Hi2, Lo2);
        Lo += Hi2;
        if (Lo < Hi2)
            Hi++;
        // Still all ones: the exact product may lie on either side of a
        // carry, except for powers whose table entry is exact enough.
        if (Lo == 0xFFFFFFFFFFFFFFFFu && (q < -27 || q > 55))
            Sure = false;
    }
    int Upper = static_cast<int>(Hi >> 63);
    int Shift = Upper + 64 - FloatFracBits - 3;
    uint64_t m = Hi >> Shift; // 25 or 26 bits: the significand and the rounding bit
    // The binary exponent field, from floor(q * log2(10)).
    int Power2 = static_cast<int>(((152170 + 65536) * static_cast<int64_t>(q)) >> 16) + 63 + Upper -
                 lz + FloatBias;
    if (Power2 <= 0) { // a subnormal, or zero
        if (-Power2 + 1 >= 64)
            return 0;
        m >>= -Power2 + 1;
        m += m & 1;
        m >>= 1;
        // A subnormal rounded up to the smallest normal gets the field 1.
        return static_cast<uint32_t>(m);
    }
    // An exact product (only small powers give one) with its rounding bit
    // set and no bit below: a tie, which goes to the even significand.
    if (Lo <= 1 && q >= -17 && q <= 10 && (m & 3) == 1 && (m << Shift) == Hi)
        m &= ~uint64_t(1);
    m += m & 1;
    m >>= 1;
    if (m >= (uint64_t(2) << FloatFracBits)) { // rounded up to the next power of two
        m = uint64_t(1) << FloatFracBits;
        Power2++;
    }
    if (Power2 >= static_cast<int>(FloatFieldAll))
        return FloatInfBits;
    return (static_cast<uint32_t>(Power2) << FloatFracBits) |
           (static_cast<uint32_t>(m) & FloatFracMask);
}

// A nonnegative integer of up to BigLimbs 32-bit limbs, least significant first.
const int BigLimbs = 64;
struct BigRecTyp {
    uint32_t Limb[BigLimbs];
    int Len; // limbs in use; the top one nonzero, 0 for zero
};

void Big_Set(BigRecTyp &a, uint64_t v)
{
    a.Len = 0;
    for (; v != 0; v >>= 32)
        a.Limb[a.Len++] = static_cast<uint32_t>(v);
}

// a = a * m + Add.
void Big_Mul_Add(BigRecTyp &a, uint32_t m, uint32_t Add)
{
    uint64_t Carry = Add;
    for (int i = 0; i < a.Len; i++) {
        uint64_t v = static_cast<uint64_t>(a.Limb[i]) * m + Carry;
        a.Limb[i] = static_cast<uint32_t>(v);
        Carry = v >> 32;
    }
    if (Carry != 0 && a.Len < BigLimbs)
        a.Limb[a.Len++] = static_cast<uint32_t>(Carry);
}

// a = a * 5^n.
void Big_Mul_Pow5(BigRecTyp &a, int n)
{
    for (; n >= 13; n -= 13)
        Big_Mul_Add(a, 1220703125u, 0); // 5^13
    uint32_t m = 1;
    for (; n > 0; n--)
        m *= 5;
    Big_Mul_Add(a, m, 0);
}

// a = a * 2^n.
void Big_Shift(BigRecTyp &a, int n)
{
    if (a.Len == 0)
        return;
    int Words = n / 32, Bits = n % 32;
    int Len = a.Len + Words + 1;
    if (Len > BigLimbs)
        Len = BigLimbs; // never reached: the numbers compared stay far smaller
    for (int i = Len - 1; i >= 0; i--) {
        int From = i - Words;
        uint64_t v = From >= 0 && From < a.Len ? a.Limb[From] : 0;
        uint64_t Below = From - 1 >= 0 && From - 1 < a.Len ? a.Limb[From - 1] : 0;
        a.Limb[i] = static_cast<uint32_t>(((v << 32 | Below) << Bits) >> 32);
    }
    a.Len = Len;
    while (a.Len > 0 && a.Limb[a.Len - 1] == 0)
        a.Len--;
}

// -1, 0 or 1 as a is below, equal to or above b.
int Big_Compare(const BigRecTyp &a, const BigRecTyp &b)
{
    if (a.Len != b.Len)
        return a.Len < b.Len ? -1 : 1;
    for (int i = a.Len - 1; i >= 0; i--)
        if (a.Limb[i] != b.Limb[i])
            return a.Limb[i] < b.Limb[i] ? -1 : 1;
    return 0;
}

// The significant digits of a decimal and its power of ten: the decimal is
// Digits[0 .. Count-1] (no leading zero) times 10^Exp10.  Every halfway point
// between two floats has at most 113 significant digits, so digits after the
// 120th only matter in whether one of them is not zero: they are replaced by
// a single 1.
const int KeptDigits = 121;
struct DigitsRecTyp {
    char Digits[KeptDigits];
    int Count;
    long Exp10;
};

// -1, 0 or 1 as the decimal D is below, equal to or above the halfway point
// above the positive float with bits B (B below FloatInfBits).
int Compare_Halfway(const DigitsRecTyp &D, uint32_t B)
{
    uint32_t Field = B >> FloatFracBits;
    uint64_t M = B & FloatFracMask;
    int E = 1 - FloatScale; // B = M * 2^E
    if (Field != 0) {
        M |= FloatLeadBit;
        E = static_cast<int>(Field) - FloatScale;
    }
    BigRecTyp L, R; // D * 10^Exp10 against (2M + 1) * 2^(E - 1)
    Big_Set(L, 0);
    for (int i = 0; i < D.Count;) { // nine digits at a time
        uint32_t Group = 0, Scale = 1;
        for (int n = 0; n < 9 && i < D.Count; n++, i++) {
            Group = Group * 10 + static_cast<uint32_t>(D.Digits[i] - '0');
            Scale *= 10;
        }
        Big_Mul_Add(L, Scale, Group);
    }
    Big_Set(R, 2 * M + 1);
    long Twos = D.Exp10 - (E - 1); // the power of two left on L's side
    if (D.Exp10 >= 0)
        Big_Mul_Pow5(L, static_cast<int>(D.Exp10));
    else
        Big_Mul_Pow5(R, static_cast<int>(-D.Exp10));
    if (Twos >= 0)
        Big_Shift(L, static_cast<int>(Twos));
    else
        Big_Shift(R, static_cast<int>(-Twos));
    return Big_Compare(L, R);
}

// The bits of the float nearest the decimal D (positive), found from the
// float with bits Guess by stepping to a neighbour while the decimal lies
// beyond the halfway point between them (ties to the even one).
uint32_t Settle_By_Halfway(const DigitsRecTyp &D, uint32_t Guess)
{
    uint32_t B = Guess > FloatInfBits ? FloatInfBits : Guess;
    for (;;) {
        if (B < FloatInfBits) {
            int c = Compare_Halfway(D, B);
            if (c > 0 || (c == 0 && (B & 1) != 0)) {
                B++;
                continue;
            }
        }
        if (B > 0) {
            int c = Compare_Halfway(D, B - 1);
            if (c < 0 || (c == 0 && (B & 1) != 0)) {
                B--;
                continue;
            }
        }
        return B;
    }
}

// Gathers the significant digits of the decimal at Text (after its sign);
// Exp is the value of its exponent part, already limited.
void Gather_Digits(const char *Text, int Len, long Exp, DigitsRecTyp &D)
{
    D.Count = 0;
    D.Exp10 = Exp;
    bool Point = false, Sticky = false;
    for (int i = 0; i < Len; i++) {
        char c = Text[i];
        if (c == '.') {
            Point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (D.Count == 0 && c == '0') { // a leading zero
            D.Exp10 -= Point ? 1 : 0;
            continue;
        }
        if (D.Count < KeptDigits - 1) {
            D.Digits[D.Count++] = c;
            D.Exp10 -= Point ? 1 : 0;
        } else {
            Sticky = Sticky || c != '0';
            D.Exp10 += Point ? 0 : 1;
        }
    }
    if (Sticky) {
        D.Digits[D.Count++] = '1';
        D.Exp10--;
    }
    while (D.Count > 0 && D.Digits[D.Count - 1] == '0') { // trailing zeros
        D.Count--;
        D.Exp10++;
    }
}

// The exponent part of a decimal, from its 'e' or 'E' at Text[i] (or i ==
// Len for none), held where it can no longer matter.
long Exponent_Part(const char *Text, int i, int Len)
{
    long Exp = 0;
    if (i < Len) {
        int j = i + 1;
        bool ExpNeg = j < Len && Text[j] == '-';
        if (j < Len && (Text[j] == '-' || Text[j] == '+'))
            j++;
        for (; j < Len; j++)
            if (Exp < 100000)
                Exp = Exp * 10 + (Text[j] - '0');
        Exp = ExpNeg ? -Exp : Exp;
    }
    return Exp;
}

// Decimal_To_Float for any number of digits: up to 19 significant digits
// in w, the rest only noted.
float Long_Decimal(const char *Text, int Len)
{
    int i = 0;
    bool Neg = Len > 0 && Text[0] == '-';
    if (Len > 0 && (Text[0] == '-' || Text[0] == '+'))
        i = 1;
    int Start = i;
    // Up to 19 significant digits in w; Exp10 counts the places of the
    // point, Dropped notes nonzero digits that w could not take.
    uint64_t w = 0;
    int Sig = 0;
    long Exp10 = 0;
    bool Point = false, Dropped = false;
    for (; i < Len; i++) {
        char c = Text[i];
        if (c == '.') {
            Point = true;
            continue;
        }
        unsigned d = static_cast<unsigned>(c - '0');
        if (d > 9)
            break;
        if (Sig == 0 && d == 0) {
            Exp10 -= Point ? 1 : 0;
            continue;
        }
        if (Sig < 19) {
            w = w * 10 + d;
            Sig++;
            Exp10 -= Point ? 1 : 0;
        } else {
            Dropped = Dropped || d != 0;
            Exp10 += Point ? 0 : 1;
        }
    }
    long Exp = Exponent_Part(Text, i, Len);
    Exp10 += Exp;
    uint32_t Bits;
    if (w == 0 || Exp10 + Sig <= -46) // below 10^-46, under half the smallest float
        Bits = 0;
    else if (Exp10 + Sig > 39) // 10^39 or more
        Bits = FloatInfBits;
    else {
        int q = static_cast<int>(Exp10);
        bool Sure;
        Bits = Eisel_Lemire(w, q, Sure);
        // With digits dropped the decimal lies between w and w + 1 times
        // 10^q: when both round alike, so does the decimal.
        if (Sure && Dropped) {
            bool SureUp;
            Sure = Eisel_Lemire(w + 1, q, SureUp) == Bits && SureUp;
        }
        if (!Sure) {
            DigitsRecTyp D;
            Gather_Digits(Text + Start, i - Start, Exp, D);
            Bits = Settle_By_Halfway(D, Bits);
        }
    }
    Bits |= Neg ? FloatSignBit : 0;
    float v;
    memcpy(&v, &Bits, sizeof v);
    return v;
}

// The short decimals of a file ("3.25", "-0.5", "100"): up to 2^24 with a
// power of ten up to 10^10 either way.  Both are floats exactly, so one IEEE
// product or quotient rounds the decimal's exact value once.  Where the
// operation is done in the x87's 64 or 53 bits and rounded to a float after,
// the result is the same: a product of two floats is exact in 48 bits, and a
// quotient rounded first to 2 * 24 + 2 bits or more rounds to the same float.
const uint64_t ExactFloatInt = uint64_t(1) << 24;
const int MaxExactPow10 = 10; // 5^10 < 2^24
const float ExactPow10[MaxExactPow10 + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// w * 10^q as the bits of the nearest float, for w and q as above.
uint32_t One_Operation(uint32_t w, int q)
{
    float f = static_cast<float>(w);
    f = q < 0 ? f / ExactPow10[-q] : f * ExactPow10[q];
    uint32_t Bits;
    memcpy(&Bits, &f, sizeof Bits); // stored: rounded to a float here if not before
    return Bits;
}

} // namespace

// Nearly every decimal of a control-point file has at most 19 digits, which
// w holds whole, leading zeros and all: one pass over the text gives w and
// the power of ten, and the quick method the float.
float Decimal_To_Float(const char *Text, int Len)
{
    int i = Len > 0 && (Text[0] == '-' || Text[0] == '+') ? 1 : 0;
    uint64_t w = 0;
    int Digits = 0, Decimals = 0;
    bool Point = false;
    for (; i < Len; i++) {
        unsigned d = static_cast<unsigned>(Text[i] - '0');
        if (d <= 9) {
            w = w * 10 + d;
            Digits++;
            Decimals += Point;
        } else if (Text[i] == '.')
            Point = true;
        else
            break;
    }
    if (Digits > 19)
        return Long_Decimal(Text, Len);
    long q = Exponent_Part(Text, i, Len) - Decimals;
    uint32_t Bits;
    if (w == 0 || q < SmallestPow10) // below 10^19 * 10^-66, under half the smallest float
        Bits = 0;
    else if (q > LargestPow10) // 10^39 or more
        Bits = FloatInfBits;
    else if (w <= ExactFloatInt && q >= -MaxExactPow10 && q <= MaxExactPow10)
        Bits = One_Operation(static_cast<uint32_t>(w), static_cast<int>(q));
    else {
        bool Sure;
        Bits = Eisel_Lemire(w, static_cast<int>(q), Sure);
        if (!Sure) {
            DigitsRecTyp D;
            int Start = Len > 0 && (Text[0] == '-' || Text[0] == '+') ? 1 : 0;
            Gather_Digits(Text + Start, i - Start, Exponent_Part(Text, i, Len), D);
            Bits = Settle_By_Halfway(D, Bits);
        }
    }
    Bits |= Len > 0 && Text[0] == '-' ? FloatSignBit : 0;
    float v;
    memcpy(&v, &Bits, sizeof v);
    return v;
}
