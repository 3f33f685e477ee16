#include "server/Rijndael.h"

#include "engine/Assert.h"
#include "server/Cryptography.h"

#include <algorithm>
#include <string>

namespace zimbly::KeystileAsset {

namespace {

// ---------------------------------------------------------------------------------------------
// Bit-sliced bytes. Up to 32 bytes are held in eight words: bit j of planes[i] is bit i of byte
// j ("lane" j). A block's byte r of column c sits in lane r + 4c, the reference layout. Every
// operation below is the same sequence of AND, XOR and fixed shifts whatever the bytes are,
// which is what keeps the cipher free of timing leaks.

using BitPlanes = std::array<std::uint32_t, 8>;

BitPlanes Slice(std::span<const std::uint8_t> bytes) {
    ZIMBLY_ASSERT(bytes.size() <= 32 && "bit planes hold at most 32 bytes, one per bit of a word");
    BitPlanes planes{};
    for (std::size_t j = 0; j < bytes.size(); ++j) {
        for (std::size_t i = 0; i < 8; ++i) {
            planes[i] |= static_cast<std::uint32_t>((bytes[j] >> i) & 1u) << j;
        }
    }
    return planes;
}

void Unslice(const BitPlanes& planes, std::span<std::uint8_t> bytes) {
    for (std::size_t j = 0; j < bytes.size(); ++j) {
        unsigned byte = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            byte |= ((planes[i] >> j) & 1u) << i;
        }
        bytes[j] = static_cast<std::uint8_t>(byte);
    }
}

BitPlanes Xor(const BitPlanes& a, const BitPlanes& b) {
    BitPlanes sum;
    for (std::size_t i = 0; i < 8; ++i) sum[i] = a[i] ^ b[i];
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic in GF(2^8) = GF(2)[x] / (x^8 + x^4 + x^3 + x + 1), every lane at once.

// Multiplication by x: every bit moves up one place and x^8 folds back as x^4 + x^3 + x + 1.
BitPlanes Xtime(const BitPlanes& a) {
    return {a[7], a[0] ^ a[7], a[1], a[2] ^ a[7], a[3] ^ a[7], a[4], a[5], a[6]};
}

// Horner's rule over the bits of b, highest first: product = product * x + a * b_i.
BitPlanes Multiply(const BitPlanes& a, const BitPlanes& b) {
    BitPlanes product{};
    for (std::size_t i = 8; i-- > 0;) {
        product = Xtime(product);
        for (std::size_t j = 0; j < 8; ++j) {
            product[j] ^= a[j] & b[i];
        }
    }
    return product;
}

// Squaring is linear in characteristic 2: (sum a_i x^i)^2 = sum a_i x^(2i). Of the even powers,
// these four need reducing: x^8 = x^4 + x^3 + x + 1, x^10 = x^6 + x^5 + x^3 + x^2,
// x^12 = x^7 + x^5 + x^3 + x + 1 and x^14 = x^7 + x^4 + x^3 + x. Collected by result bit:
BitPlanes Square(const BitPlanes& a) {
    return {
        a[0] ^ a[4] ^ a[6],         // 1:   from 1, x^8, x^12
        a[4] ^ a[6] ^ a[7],         // x:   from x^8, x^12, x^14
        a[1] ^ a[5],                // x^2: from x^2, x^10
        a[4] ^ a[5] ^ a[6] ^ a[7],  // x^3: from x^8, x^10, x^12, x^14
        a[2] ^ a[4] ^ a[7],         // x^4: from x^4, x^8, x^14
        a[5] ^ a[6],                // x^5: from x^10, x^12
        a[3] ^ a[5],                // x^6: from x^6, x^10
        a[6] ^ a[7],                // x^7: from x^12, x^14
    };
}

BitPlanes SquareTimes(BitPlanes a, int times) {
    for (int k = 0; k < times; ++k) a = Square(a);
    return a;
}

// a^254, which is the multiplicative inverse of every a except 0, and 0 for 0: exactly the
// inversion the S-box is defined with. An addition chain of four products and seven squares.
BitPlanes Inverse(const BitPlanes& a) {
    const BitPlanes a2 = Square(a);
    const BitPlanes a3 = Multiply(a2, a);
    const BitPlanes a12 = SquareTimes(a3, 2);
    const BitPlanes a15 = Multiply(a12, a3);
    const BitPlanes a240 = SquareTimes(a15, 4);
    return Multiply(Multiply(a240, a12), a2);  // 240 + 12 + 2
}

// Every output bit is the XOR of the input bits at the given distances (mod 8), plus a constant.
BitPlanes Affine(const BitPlanes& in, std::initializer_list<std::size_t> distances, unsigned constant) {
    BitPlanes out{};
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t d : distances) {
            out[i] ^= in[(i + d) % 8];
        }
        if ((constant >> i) & 1u) {
            out[i] = ~out[i];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The steps of a round.

// Inversion, then b_i ^ b_(i+4) ^ b_(i+5) ^ b_(i+6) ^ b_(i+7) ^ c_i with c = 0x63.
BitPlanes SubBytes(const BitPlanes& s) { return Affine(Inverse(s), {0, 4, 5, 6, 7}, 0x63); }

// The affine map undone (b_(i+2) ^ b_(i+5) ^ b_(i+7) ^ d_i, d = 0x05), then inversion.
BitPlanes InvSubBytes(const BitPlanes& s) { return Inverse(Affine(s, {2, 5, 7}, 0x05)); }

// How far each row moves to the left, by block length: the longest block shifts rows 2 and 3
// further so that the columns still mix across the whole block.
std::array<std::size_t, 4> RowShifts(std::size_t Nb) {
    if (Nb == 8) return {0, 1, 3, 4};
    return {0, 1, 2, 3};
}

// Row r of column c takes the byte of column c + shift (c - shift for the inverse). Column c
// is the lanes 4c to 4c + 3, so moving a row by whole columns rotates its lanes by 4 * shift
// within the block's 4 * Nb lanes.
BitPlanes ShiftRows(const BitPlanes& s, std::size_t Nb, bool inverse) {
    const std::size_t lanes = 4 * Nb;
    const std::uint32_t inBlock = lanes == 32 ? ~0u : (1u << lanes) - 1u;
    const auto shifts = RowShifts(Nb);
    BitPlanes out;
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = s[i] & 0x11111111u & inBlock;  // row 0 stays
        for (std::size_t r = 1; r < 4; ++r) {
            const std::uint32_t row = s[i] & (0x11111111u << r) & inBlock;
            const std::size_t right = inverse ? lanes - 4 * shifts[r] : 4 * shifts[r];
            out[i] |= ((row >> right) | (row << (lanes - right))) & inBlock;
        }
    }
    return out;
}

// Within every column, lane r takes the byte of lane (r + k) mod 4.
BitPlanes RotateInColumns(const BitPlanes& s, unsigned k) {
    const std::uint32_t moveDown = 0x11111111u * (0xFu >> k);
    BitPlanes out;
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = ((s[i] >> k) & moveDown) | ((s[i] << (4 - k)) & ~moveDown);
    }
    return out;
}

// Each column times the circulant matrix (02 03 01 01), written with the byte rotations:
// b_r = 02 * (a_r ^ a_r+1) ^ a_r+1 ^ a_r+2 ^ a_r+3.
BitPlanes MixColumns(const BitPlanes& s) {
    const BitPlanes r1 = RotateInColumns(s, 1);
    const BitPlanes r2 = RotateInColumns(s, 2);
    const BitPlanes r3 = RotateInColumns(s, 3);
    return Xor(Xtime(Xor(s, r1)), Xor(r1, Xor(r2, r3)));
}

// The inverse matrix (0e 0b 0d 09) is (02 03 01 01) times (05 00 04 00), and the latter is
// a_r ^ 04 * (a_r ^ a_r+2).
BitPlanes InvMixColumns(const BitPlanes& s) {
    return MixColumns(Xor(s, Xtime(Xtime(Xor(s, RotateInColumns(s, 2))))));
}

// The round constant's doubling in the key schedule, on a public byte.
std::uint8_t TimesX(std::uint8_t b) { return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

// 1 when x != 0, else 0, without a branch.
std::uint32_t IsNonZero(std::uint32_t x) { return (x | (0u - x)) >> 31; }
// 1 when a < b, else 0, for values below 2^31.
std::uint32_t IsLess(std::uint32_t a, std::uint32_t b) { return (a - b) >> 31; }

template <typename Container>
void Wipe(Container& secret) {
    SecureWipe(secret.data(), secret.size() * sizeof(secret[0]));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Rijndael::Rijndael(std::size_t blockWords, std::size_t keyWords)
    : Nb(blockWords), Nk(keyWords), Nr(std::max(blockWords, keyWords) + 6) {}

Rijndael::~Rijndael() {
    for (auto& planes : roundKeys) Wipe(planes);
}

Result<Rijndael> Rijndael::Create(std::span<const std::uint8_t> key, std::size_t blockBytes) {
    auto supported = [](std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; };
    if (!supported(blockBytes)) {
        return Result<Rijndael>::Failure("Rijndael: unsupported block length of " + std::to_string(blockBytes) +
                                         " bytes (16, 24 or 32)");
    }
    if (!supported(key.size())) {
        return Result<Rijndael>::Failure("Rijndael: unsupported key length of " + std::to_string(key.size()) +
                                         " bytes (16, 24 or 32)");
    }
    Rijndael cipher(blockBytes / 4, key.size() / 4);
    cipher.ExpandKey(key);
    return cipher;
}

void Rijndael::ExpandKey(std::span<const std::uint8_t> key) {
    // The schedule in bytes, word i at bytes 4i to 4i + 3; round key r is words rNb to rNb + Nb - 1.
    const std::size_t words = Nb * (Nr + 1);
    std::array<std::uint8_t, maxBlockBytes*(maxRounds + 1)> schedule{};
    std::copy(key.begin(), key.end(), schedule.begin());
    std::uint8_t roundConstant = 0x01;
    std::array<std::uint8_t, 4> word;
    for (std::size_t i = Nk; i < words; ++i) {
        std::copy_n(schedule.begin() + 4 * (i - 1), 4, word.begin());
        const bool rotate = i % Nk == 0;
        if (rotate || (Nk > 6 && i % Nk == 4)) {
            if (rotate) std::rotate(word.begin(), word.begin() + 1, word.end());
            BitPlanes sliced = Slice(word);
            Unslice(SubBytes(sliced), word);
            Wipe(sliced);
            if (rotate) {
                word[0] ^= roundConstant;
                roundConstant = TimesX(roundConstant);
            }
        }
        for (std::size_t j = 0; j < 4; ++j) {
            schedule[4 * i + j] = schedule[4 * (i - Nk) + j] ^ word[j];
        }
    }
    const std::size_t bytes = BlockBytes();
    for (std::size_t round = 0; round <= Nr; ++round) {
        roundKeys[round] = Slice(std::span(schedule).subspan(round * bytes, bytes));
    }
    Wipe(word);
    Wipe(schedule);
}

void Rijndael::EncryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    ZIMBLY_ASSERT(in.size() == BlockBytes() && out.size() == BlockBytes() && "pass exactly one block");
    BitPlanes state = Xor(Slice(in), roundKeys[0]);
    for (std::size_t round = 1; round < Nr; ++round) {
        state = Xor(MixColumns(ShiftRows(SubBytes(state), Nb, false)), roundKeys[round]);
    }
    // The last round leaves out MixColumns, so that decryption has the same shape.
    state = Xor(ShiftRows(SubBytes(state), Nb, false), roundKeys[Nr]);
    Unslice(state, out);
    Wipe(state);
}

void Rijndael::DecryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    ZIMBLY_ASSERT(in.size() == BlockBytes() && out.size() == BlockBytes() && "pass exactly one block");
    // The encryption's steps in reverse order, each replaced by its inverse.
    BitPlanes state = Xor(Slice(in), roundKeys[Nr]);
    for (std::size_t round = Nr - 1; round >= 1; --round) {
        state = InvMixColumns(Xor(InvSubBytes(ShiftRows(state, Nb, true)), roundKeys[round]));
    }
    state = Xor(InvSubBytes(ShiftRows(state, Nb, true)), roundKeys[0]);
    Unslice(state, out);
    Wipe(state);
}

std::vector<std::uint8_t> RijndaelCbcEncrypt(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> plain) {
    const std::size_t block = cipher.BlockBytes();
    ZIMBLY_ASSERT(iv.size() == block && "the initialisation vector must be one block long");
    // PKCS#7: 1 to `block` bytes, each holding the count, so the padding is always there to remove.
    const std::size_t padding = block - plain.size() % block;
    std::vector<std::uint8_t> data(plain.begin(), plain.end());
    data.resize(plain.size() + padding, static_cast<std::uint8_t>(padding));

    std::span<const std::uint8_t> previous = iv;
    for (std::size_t at = 0; at < data.size(); at += block) {
        std::span<std::uint8_t> current(data.data() + at, block);
        for (std::size_t k = 0; k < block; ++k) {
            current[k] ^= previous[k];
        }
        cipher.EncryptBlock(current, current);
        previous = current;
    }
    return data;
}

Result<std::vector<std::uint8_t>> RijndaelCbcDecrypt(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                                     std::span<const std::uint8_t> encrypted) {
    using Bytes = std::vector<std::uint8_t>;
    const std::size_t block = cipher.BlockBytes();
    ZIMBLY_ASSERT(iv.size() == block && "the initialisation vector must be one block long");
    if (encrypted.empty() || encrypted.size() % block != 0) {
        return Result<Bytes>::Failure("Rijndael: the cipher text is " + std::to_string(encrypted.size()) +
                                      " bytes long, not a whole number of " + std::to_string(block) + "-byte blocks");
    }
    Bytes data(encrypted.size());
    for (std::size_t at = 0; at < encrypted.size(); at += block) {
        std::span<std::uint8_t> current(data.data() + at, block);
        cipher.DecryptBlock(encrypted.subspan(at, block), current);
        std::span<const std::uint8_t> previous = at == 0 ? iv : encrypted.subspan(at - block, block);
        for (std::size_t k = 0; k < block; ++k) {
            current[k] ^= previous[k];
        }
    }

    // The padding is checked without an early exit, so that the time taken does not tell which
    // of its bytes were wrong.
    const std::uint32_t padding = data.back();
    std::uint32_t bad = 1u - IsNonZero(padding);
    bad |= IsLess(static_cast<std::uint32_t>(block), padding);
    for (std::size_t k = 0; k < block; ++k) {
        const std::uint32_t inPadding = IsLess(static_cast<std::uint32_t>(k), padding);
        bad |= inPadding & IsNonZero(data[data.size() - 1 - k] ^ padding);
    }
    if (bad != 0) {
        Wipe(data);
        return Result<Bytes>::Failure("Rijndael: the decrypted text does not end in valid padding");
    }
    data.resize(data.size() - padding);
    return data;
}

}  // namespace zimbly::KeystileAsset
