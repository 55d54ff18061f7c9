// The exact decimals of the points halfway between neighbouring floats, and
// decimals just either side of them: the inputs where a conversion that
// rounds twice, or trusts too few digits, picks the wrong float.  Worked out
// here with a small big-integer of the test's own, not with the C library's
// printf (whose long expansions are not exact everywhere).
#ifndef TRAGORA_HALFWAY_DECIMAL_H
#define TRAGORA_HALFWAY_DECIMAL_H

#include <cstdint>
#include <string>

// A decimal as significant digits (no leading zero) times 10^Exp10.
struct DecimalRec {
    std::string Digits;
    int Exp10;
    std::string Text() const { return Digits + "e" + std::to_string(Exp10); }
};

// b^n for a small result.
inline uint32_t Pow(uint32_t b, int n)
{
    uint32_t p = 1;
    while (n-- > 0)
        p *= b;
    return p;
}

// The exact value of N * 2^K (N > 0, -160 <= K <= 110) as a decimal.
inline DecimalRec Exact_Decimal(uint64_t N, int K)
{
    uint32_t Limb[16] = {}; // N * 5^-K or N * 2^K, little-endian; below 2^512
    int Len = 0;
    for (uint64_t v = N; v != 0; v >>= 32)
        Limb[Len++] = static_cast<uint32_t>(v);
    auto Mul = [&](uint32_t m) {
        uint64_t Carry = 0;
        for (int i = 0; i < Len; i++) {
            uint64_t v = uint64_t(Limb[i]) * m + Carry;
            Limb[i] = static_cast<uint32_t>(v);
            Carry = v >> 32;
        }
        if (Carry != 0)
            Limb[Len++] = static_cast<uint32_t>(Carry);
    };
    for (int i = K < 0 ? -K : K; i > 0; i -= 13) // 5^13 and 2^13 fit a limb
        Mul(K < 0 ? (i >= 13 ? 1220703125u : Pow(5, i)) : (i >= 13 ? 8192u : Pow(2, i)));
    std::string Rev; // decimal digits, lowest first
    while (Len > 0) {
        uint64_t Rem = 0;
        for (int i = Len - 1; i >= 0; i--) {
            uint64_t Cur = (Rem << 32) | Limb[i];
            Limb[i] = static_cast<uint32_t>(Cur / 1000000000u);
            Rem = Cur % 1000000000u;
        }
        while (Len > 0 && Limb[Len - 1] == 0)
            Len--;
        for (int d = 0; d < 9; d++, Rem /= 10)
            Rev += static_cast<char>('0' + Rem % 10);
    }
    DecimalRec D{std::string(Rev.rbegin(), Rev.rend()), K < 0 ? K : 0};
    D.Digits.erase(0, D.Digits.find_first_not_of('0'));
    while (D.Digits.size() > 1 && D.Digits.back() == '0') {
        D.Digits.pop_back();
        D.Exp10++;
    }
    return D;
}

// The value of the positive float with bits B as N * 2^K.
inline void Float_Parts(uint32_t B, uint64_t &N, int &K)
{
    uint32_t Field = B >> 23;
    N = Field == 0 ? B & 0x7FFFFFu : (B & 0x7FFFFFu) | 0x800000u;
    K = Field == 0 ? -149 : static_cast<int>(Field) - 150;
}

// The exact decimal halfway between the positive floats with bits B and B + 1.
inline DecimalRec Halfway_Above(uint32_t B)
{
    uint64_t N;
    int K;
    Float_Parts(B, N, K);
    return Exact_Decimal(2 * N + 1, K - 1);
}

// D in exactly n significant digits: cut, or padded with zeros.
inline DecimalRec Cut(const DecimalRec &D, size_t n)
{
    if (D.Digits.size() <= n)
        return DecimalRec{D.Digits + std::string(n - D.Digits.size(), '0'),
                          D.Exp10 - static_cast<int>(n - D.Digits.size())};
    return DecimalRec{D.Digits.substr(0, n), D.Exp10 + static_cast<int>(D.Digits.size() - n)};
}

// D plus one unit in its last digit.
inline DecimalRec Next_Up(DecimalRec D)
{
    size_t i = D.Digits.size();
    while (i > 0 && D.Digits[i - 1] == '9')
        D.Digits[--i] = '0';
    if (i == 0)
        D.Digits.insert(D.Digits.begin(), '1');
    else
        D.Digits[i - 1]++;
    return D;
}

#endif
