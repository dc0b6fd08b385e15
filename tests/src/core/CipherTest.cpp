/*
 * Tests the program's ciphers: AES with hexadecimal text, DES for stored passwords, MD5 with its
 * own text form, and RSA in chunks. Results are compared with published vectors and fixed
 * ciphertexts, or taken back through the matching decryption; for RSA that uses OpenSSL and the
 * build's private key. Keys come from config/cipher.ini and public.pem in the program folder, so
 * the fixture lays both files there before each test. Many cases check that bad input or a missing
 * key gives an empty result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "ProgramFolderFixture.h"
#include "core/Cipher.h"

namespace {

// Two hexadecimal digits make one byte, so the buffer is half as long as the text and must have
// that size before HexPairsToBytes writes into it.
std::string Bytes(const char* hex) {
    std::string out(std::strlen(hex) / 2, '\0');
    HexPairsToBytes(hex, std::strlen(hex), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

AesContext ContextWithKey(const std::string& key) {
    AesContext ctx;
    ctx.m_strKey = key;
    return ctx;
}

std::string AesKey1() {
    return GetCipherKey(CipherKeyId::AesKey1);
}

std::string DecryptWithAesKey1(const std::string& hex) {
    const std::string key = AesKey1();
    // The constructor gets a bare pointer without a length, so the key text must stay alive for
    // the call. It is read from cipher.ini, which the fixture has to have copied first.
    auto aes = std::make_unique<AES>(reinterpret_cast<const unsigned char*>(key.data()));
    return aes->DecryptHex(hex);
}

// Decrypts with the private key that the build made for the demo platform.
std::string RsaPrivateDecrypt(const std::string& cipher) {
    // Failures come back as text in angle brackets instead of ending the test here, so the
    // caller's comparison prints which step went wrong.
    const std::string path = std::string(TESSERA_APP_DIR) + "/../keys/private.pem";
    BIO* bio = BIO_new_file(path.c_str(), "rb");
    if (bio == nullptr)
        return "<no private key>";
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr)
        return "<bad private key>";
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    std::string out;
    std::size_t len = 0;
    // OpenSSL is asked twice: with a null output it only reports how much room may be needed, then
    // the second call decrypts and sets len to the real size. The final resize therefore cuts the
    // buffer down, for example to 59 bytes for half of a 118-byte text.
    if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_decrypt(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) ==
            1) {
        out.resize(len);
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) == 1)
            out.resize(len);
        else
            out = "<decrypt failed>";
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

// The shipped key file and the public key the build made, laid into the test's program folder.
class CipherTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CopyShipped("config/cipher.ini");
        // Overwrites a key file that may already be there, so the public key matches the private
        // key used for checking.
        std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/public.pem", Path("public.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace

TEST_F(CipherTest, KeysComeFromTheShippedSettingsFile) {
    EXPECT_EQ(GetCipherKey(CipherKeyId::AesKey1), "KMRVXQHT90651832");
    EXPECT_EQ(GetCipherKey(CipherKeyId::AesKey2), "pqo#tuvemyL,3kc8");
    EXPECT_EQ(GetCipherKey(CipherKeyId::DesKey), "TRENKIV7");
}

TEST_F(CipherTest, AesBlockMatchesTheStandardsVector) {
    // FIPS 197, appendix C.1.
    AesContext ctx;
    const std::string key = Bytes("000102030405060708090a0b0c0d0e0f");
    // The single-block function works on a key schedule, which has to be prepared in the context
    // before the call.
    AesSetEncryptKey(ctx, reinterpret_cast<const unsigned char*>(key.data()));
    const std::string plain = Bytes("00112233445566778899aabbccddeeff");
    unsigned char out[16];
    ASSERT_TRUE(AesCryptBlock(ctx, AES_MODE_ENCRYPT, reinterpret_cast<const unsigned char*>(plain.data()), out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), Bytes("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

TEST_F(CipherTest, AesEncryptToHexPadsWithPkcs7) {
    AesContext ctx = ContextWithKey("KMRVXQHT90651832");
    // PKCS #7 adds between 1 and 16 bytes. 15 bytes thus fill one block (32 digits), while 16
    // bytes need a whole extra block of padding (64 digits), and empty text still gives one block.
    struct Case {
        std::string plain;
        std::size_t digits;
    } cases[] = {{"", 32}, {std::string(15, 'a'), 32}, {std::string(16, 'a'), 64}, {std::string(17, 'a'), 64}};
    for (const Case& c : cases)
        EXPECT_EQ(AesEncryptToHex(ctx, c.plain.c_str()).size(), c.digits) << c.plain.size();
    // Cross-checked against an independent AES-128-ECB/PKCS #7 encryption.
    EXPECT_EQ(AesEncryptToHex(ctx, ""), "ACA8F4F59C4D24BADC5D5A00904610A4");
    EXPECT_EQ(AesEncryptToHex(ctx, "login_name=1001&pwd=abc123"),
              "8E6163220A8D419F1AFC929ABBED19C10ED9686A049DA6414BECEB24EC58864A");
    // A key of 5 characters instead of 16 is refused with an empty result.
    AesContext shortKey = ContextWithKey("short");
    EXPECT_EQ(AesEncryptToHex(shortKey, "x"), "");
}

TEST_F(CipherTest, AesDecryptHexStripsPaddingAndRefusesBadCiphertexts) {
    // Both letter cases are accepted. Empty text is the answer for a refused ciphertext as well as
    // for a correctly encrypted empty text, so a caller cannot tell the two apart.
    struct Case {
        const char* hex;
        std::string plain;
    } cases[] = {
        {"8E6163220A8D419F1AFC929ABBED19C10ED9686A049DA6414BECEB24EC58864A", "login_name=1001&pwd=abc123"},
        {"8e6163220a8d419f1afc929abbed19c10ed9686a049da6414beceb24ec58864a", "login_name=1001&pwd=abc123"},
        {"ACA8F4F59C4D24BADC5D5A00904610A4", ""},
        {"FEBB62A3F3D11100B7A4088139DB68B1", "pwd=abc"}, // trailing line feeds dropped
        {"9FEA53952BAB406D57CE120AF79E6BC0", "abcdef"},  // ten bytes of value 10 are padding
        {"E85D565E5ECEB0F22F4213BDC4C867EE", ""},        // last byte 0: not PKCS #7
        {"5B4BA53D5083527902DACCD05BEEBD87", ""},        // 05 after 01 02 03 04: not PKCS #7
        {"", ""},                                        // nothing to decrypt
        {"ACA8F4F59C4D24BADC5D5A00904610", ""},          // not a whole block
        {"ZCA8F4F59C4D24BADC5D5A00904610A4", ""},        // not hexadecimal
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecryptWithAesKey1(c.hex), c.plain) << c.hex;
}

TEST_F(CipherTest, AesRoundTripOfEveryLength) {
    AesContext ctx = ContextWithKey("pqo#tuvemyL,3kc8");
    AES aes(reinterpret_cast<const unsigned char*>(ctx.m_strKey.data()));
    // Lengths 0 to 40 take in the block borders at 16 and 32 with the lengths on either side. One
    // context and one AES object serve all rounds, so state left over from an earlier round would
    // show.
    for (int n = 0; n <= 40; ++n) {
        std::string plain;
        for (int i = 0; i < n; ++i)
            plain += static_cast<char>('A' + i % 26);
        EXPECT_EQ(aes.DecryptHex(AesEncryptToHex(ctx, plain.c_str())), plain) << n;
    }
}

TEST_F(CipherTest, DesMatchesTheStandardsVectorAndTheStoredPasswordForm) {
    // The classic worked example of FIPS 46-3.
    EXPECT_EQ(DesEncryptToHex(Bytes("133457799BBCDFF1"), Bytes("0123456789ABCDEF")), "85E813540F0AB405");
    EXPECT_EQ(DesDecryptHex(Bytes("133457799BBCDFF1"), "85E813540F0AB405"), Bytes("0123456789ABCDEF"));
    // Passwords under the shipped key (zero padding, upper-case hexadecimal).
    EXPECT_EQ(EncryptString(u"123456"), CString(u"399EC2F878777973"));
    // Zero padding only fills up an unfinished block: "123456" gets two zero bytes, while the
    // eight bytes here get none and still give 16 digits.
    EXPECT_EQ(EncryptString(u"abcdefgh"), CString(u"C88312B88CCF960C"));
}

TEST_F(CipherTest, DesLengthsAndRoundTrips) {
    // DES works in blocks of 8 bytes, so 9 letters need two blocks and 32 digits. The last text
    // fits into one block only because its Chinese characters take two bytes each (2 x 2 + 4 = 8);
    // in UTF-8 it would have 10 bytes and give 32 digits.
    struct Case {
        CString text;
        int digits;
    } cases[] = {{u"", 0}, {u"a", 16}, {u"abcdefgh", 16}, {u"abcdefghi", 32}, {u"密码Pa55", 16}};
    for (const Case& c : cases) {
        const CString hex = EncryptString(c.text);
        EXPECT_EQ(hex.GetLength(), c.digits);
        EXPECT_EQ(DecryptString(hex), c.text);
        CString lower = hex;
        lower.MakeLower();
        EXPECT_EQ(DecryptString(lower), c.text);
    }
    EXPECT_EQ(DecryptString(u"399EC2F87877797"), CString()); // odd length
    EXPECT_EQ(DecryptString(u""), CString());
}

TEST_F(CipherTest, Md5DigestTextIsTheProgramsDecimalForm) {
    // Each digest byte is written in decimal with at least two digits, and only the first two are
    // kept: d4 is 212 and gives "21", 1d gives "29", 8c is 140 and gives "14", 00 gives "00". The
    // text always has 32 characters but is not hexadecimal and cannot be turned back into the
    // digest.
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "21291421140017042312091523246612"},    // d41d8cd98f00b204e9800998ecf8427e
        {"abc", "14018015602179172115631240221211"}, // 900150983cd24fb0d6963f7d28e17f72
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Md5DigestText(reinterpret_cast<const unsigned char*>(c.text), std::strlen(c.text)), c.digest);
        EXPECT_EQ(Md5Hex(CString(c.text)), CString(c.digest));
    }
    // Incremental use gives the standard digest.
    Md5Context ctx;
    // The context must go through Init, any number of Updates and then Final; m_digest is read
    // after that. Feeding "a" and "bc" apart must equal the digest of "abc".
    Md5Init(ctx);
    Md5Update(ctx, reinterpret_cast<const unsigned char*>("a"), 1);
    Md5Update(ctx, reinterpret_cast<const unsigned char*>("bc"), 2);
    Md5Final(ctx);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ctx.m_digest), 16), Bytes("900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(CipherTest, RsaChunksAreEqualPiecesOfAtMost117Bytes) {
    // A 128-byte RSA block holds at most 117 bytes, as PKCS #1 padding takes 11. The number of
    // chunks is the length divided by 117, rounded up, and each chunk gives 128 bytes: 234 makes
    // two, 235 makes three, and empty text none.
    struct Case {
        std::size_t length;
        std::size_t outBytes;
    } cases[] = {{0, 0}, {1, 128}, {117, 128}, {118, 256}, {234, 256}, {235, 384}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        for (std::size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string cipher = RsaEncryptChunks(text, nullptr);
        ASSERT_EQ(cipher.size(), c.outBytes) << c.length;
        std::string plain;
        // The ciphertexts stand one after another without separators, so each 128-byte piece is
        // decrypted alone and the plain pieces are joined in order.
        for (std::size_t off = 0; off < cipher.size(); off += 128)
            plain += RsaPrivateDecrypt(cipher.substr(off, 128));
        EXPECT_EQ(plain, text);
    }
    // 118 bytes are cut into two chunks of 59.
    const std::string text(118, 'q');
    const std::string cipher = RsaEncryptChunks(text, nullptr);
    ASSERT_EQ(cipher.size(), 256u);
    // Half of 118 shows the equal split; filling the first chunk to the limit would give 117 here
    // and leave 1 for the second.
    EXPECT_EQ(RsaPrivateDecrypt(cipher.substr(0, 128)).size(), 59u);
}

TEST_F(CipherTest, RsaKeyIsReadOnlyFromTheProgramFolder) {
    // A null file name makes the function find the program folder's key by itself, with the same
    // result size as naming public.pem.
    EXPECT_EQ(RsaPublicEncrypt(3, reinterpret_cast<const unsigned char*>("abc"), nullptr).size(), 128u);
    EXPECT_EQ(RsaPublicEncrypt(3, reinterpret_cast<const unsigned char*>("abc"), "public.pem").size(), 128u);
    // A key outside the program folder, or a missing one, is refused, and a failed chunk fails the whole text.
    const std::string outside = std::string(TESSERA_APP_DIR) + "/../keys/public.pem";
    EXPECT_TRUE(RsaPublicEncrypt(3, reinterpret_cast<const unsigned char*>("abc"), outside.c_str()).empty());
    EXPECT_TRUE(RsaPublicEncrypt(3, reinterpret_cast<const unsigned char*>("abc"), "../keys/public.pem").empty());
    EXPECT_TRUE(RsaEncryptChunks(std::string(200, 'z'), "missing.pem").empty());
    EXPECT_TRUE(RsaEncryptWithKeyFile("missing.pem", "abc").empty());
    EXPECT_TRUE(RsaEncryptWithKeyFile("", "abc").empty());
    // Empty text gives an empty result even with a valid key file.
    EXPECT_TRUE(RsaEncryptWithKeyFile("public.pem", "").empty());
    const std::string one = RsaEncryptWithKeyFile("public.pem", "web login");
    ASSERT_EQ(one.size(), 128u);
    EXPECT_EQ(RsaPrivateDecrypt(one), "web login");
}

TEST_F(CipherTest, RsaChunksGiveNothingWhenAnyOneChunkFails) {
    // 300 bytes are three chunks of 100; each in turn fails alone.
    std::string text(300, ' ');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    // The round with -1 matches no chunk number and is the run in which all succeed; rounds 0 to 2
    // fail the first, second or third chunk.
    for (int failing = -1; failing < 3; ++failing) {
        int chunk = 0;
        std::vector<std::size_t> lengths;
        const std::string cipher =
            RsaEncryptChunks(text, nullptr, [&](std::size_t count, const unsigned char* data, const char* keyFile) {
                lengths.push_back(count);
                if (chunk++ == failing)
                    return std::vector<unsigned char>();
                return RsaPublicEncrypt(count, data, keyFile);
            });
        if (failing < 0) {
            ASSERT_EQ(cipher.size(), 3u * 128u);
            std::string plain;
            for (std::size_t off = 0; off < cipher.size(); off += 128)
                plain += RsaPrivateDecrypt(cipher.substr(off, 128));
            EXPECT_EQ(plain, text);
            EXPECT_EQ(lengths, (std::vector<std::size_t>{100, 100, 100}));
        } else {
            EXPECT_TRUE(cipher.empty()) << "failing chunk " << failing;
            // With chunk 1 failing, two calls are expected: the one that worked and the one that
            // failed.
            EXPECT_EQ(lengths.size(), static_cast<std::size_t>(failing + 1)) << "no chunk after the failed one";
        }
    }
}

TEST_F(CipherTest, RsaLibraryStaysUsableAfterEncryption) {
    // Each encryption must leave libcrypto initialised for the TLS and digest calls that follow it.
    ASSERT_FALSE(RsaEncryptChunks("first", nullptr).empty());
    // The digest of empty text is computed between two encryptions, so damage done by the first
    // one would show here or in the second.
    EXPECT_EQ(Md5DigestText(reinterpret_cast<const unsigned char*>(""), 0), "21291421140017042312091523246612");
    EXPECT_FALSE(RsaEncryptChunks("second", nullptr).empty());
}

TEST_F(CipherTest, WithoutTheKeyFileNothingIsEncrypted) {
    std::filesystem::remove(Path("config/cipher.ini"));
    // A missing file and a key of the wrong length look the same to the caller: the key is empty,
    // and password encryption and decryption then give empty text.
    EXPECT_EQ(GetCipherKey(CipherKeyId::DesKey), "");
    EXPECT_EQ(EncryptString(u"secret"), CString());
    EXPECT_EQ(DecryptString(u"399EC2F878777973"), CString());
    // The DES key has 5 characters instead of 8 and the AES key 17 instead of 16. Neither is
    // padded or cut to fit; both count as missing.
    WriteFile("config/cipher.ini", "[DES]\nKey=SHORT\n[AES]\nKey1=0123456789abcdef0\n");
    EXPECT_EQ(GetCipherKey(CipherKeyId::DesKey), "");
    EXPECT_EQ(GetCipherKey(CipherKeyId::AesKey1), "");
}
