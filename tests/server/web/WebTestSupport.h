/*
 * Turns test data into requests for a server on the loopback address and hands back what it
 * answers. An account centre call packs its fields in layers: each value is URL-encoded, the
 * joined text is RSA-encrypted in chunks, and the result is Base64-coded and URL-encoded again for
 * the form body. The fixture's SetUp has to succeed first, because it starts the server and stores
 * the port its calls use. Tokens travel from one answer into the next request, so opening several
 * accounts works only in sequence. The packing helpers keep no state and also work without the
 * fixture.
 */
#pragma once

// What the web services' tests share: a running server of the test's own, HTTP calls that return status, headers
// and body, raw requests written byte for byte, and the terminal's two packings (RSA parameter, AES values) made
// here with libcrypto directly from the build's public key and the shipped cipher file.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "WebCrypto.h"
#include "support/DemoServer.h"

namespace webtest {

// Form encoding: "a b+" becomes "a+b%2B". Escaping a literal plus matters for Base64 text, where a
// form decoder would otherwise read it as a space.
inline std::string Encode(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

inline std::string Base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. Five bytes reserve 9 and return 8, so the resize below drops the
    // NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// RSA of the plain text with the build's public key: equal chunks (the account centre's packing) or 117-byte chunks
// (the web login's), Base64, URL-encoded.
inline std::string RsaParam(const std::string& plain, bool equalChunks) {
    std::FILE* f = std::fopen((std::string(TESSERA_APP_DIR) + "/public.pem").c_str(), "r");
    if (!f)
        return {};
    EVP_PKEY* key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    // PKCS#1 v1.5 padding takes at least 11 bytes, so a 128-byte RSA block holds at most 117 bytes
    // of text. For 250 bytes the count is 3: equal chunks come out as 84, 84 and 82 bytes, the
    // other packing as 117, 117 and 16.
    const size_t count = (plain.size() + 116) / 117;
    const size_t size = equalChunks ? static_cast<size_t>(std::ceil(double(plain.size()) / double(count))) : 117;
    std::string cipher;
    for (size_t at = 0; at < plain.size(); at += size) {
        const std::string chunk = plain.substr(at, size);
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_encrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        unsigned char out[128];
        // Reset for every chunk, since EVP_PKEY_encrypt reads it as the room in the buffer and
        // overwrites it with the length written.
        size_t len = sizeof out;
        if (EVP_PKEY_encrypt(ctx, out, &len, reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()) > 0)
            cipher.append(reinterpret_cast<char*>(out), len);
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return Encode(Base64(cipher));
}

// Company 2 selects Key2 and every other number Key1, so the 8 used for opening accounts means
// Key1.
inline std::string AesKey(int company) {
    return WebReadIni(std::string(TESSERA_SOURCE_DIR) + "/runtime/files/config/cipher.ini", "AES",
                      company == 2 ? "Key2" : "Key1");
}

inline std::string AesHex(const std::string& plain, int company) {
    const std::string key = AesKey(company);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, a full block when the text already fills whole blocks, so 32
    // spare bytes are enough.
    std::string out(plain.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    // Writes the padded last block behind what the update produced. An 11-digit phone number gives
    // n1 = 0 and n2 = 16, hence 32 hex digits, which can go into a form body without URL encoding.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    static const char* const kHex = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : out) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

// Text that does not parse, including an empty body, gives a null value. Looking up members in it
// yields null again and asString an empty string, so a bad answer shows up in the caller's
// comparison and not as an exception here.
inline Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    if (!r->parse(text.data(), text.data() + text.size(), &v, &errors))
        return Json::Value(Json::nullValue);
    return v;
}

// Writes the request bytes as they stand and reads the whole answer (the server closes after it).
inline std::string RawRequest(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Limits each read to ten seconds. When it expires, read returns -1, the loop ends, and
    // whatever had arrived by then is returned.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return {};
    }
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

struct Answer {
    // Stays 0 when no HTTP answer came at all, which keeps a failed connection apart from an error
    // status sent by the server.
    int status = 0;
    bool hasLength = false;
    std::string body;
};

class WebServerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start; the server's own error text goes into the report.
        ASSERT_TRUE(server.Start(&error)) << error;
        port = server.Port("web");
        ASSERT_GT(port, 0);
    }

    Answer Call(const std::string& method, const std::string& path, const std::string& body = "",
                const httplib::Headers& headers = {}, const char* type = "application/x-www-form-urlencoded") {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        // Anything other than "GET" is sent as a POST; a GET ignores the body and the content
        // type.
        auto r = method == "GET" ? c.Get(path.c_str(), headers) : c.Post(path.c_str(), headers, body, type);
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.hasLength = r->has_header("Content-Length");
        a.body = r->body;
        return a;
    }
    Json::Value CallJson(const std::string& method, const std::string& path, const std::string& body = "",
                         const httplib::Headers& headers = {}, const char* type = "application/x-www-form-urlencoded") {
        const Answer a = Call(method, path, body, headers, type);
        // These checks do not stop the test: the body is parsed even after a wrong status, and the
        // path in the message tells which call failed.
        EXPECT_EQ(a.status, 200) << path;
        EXPECT_TRUE(a.hasLength) << path;
        return ParseJson(a.body);
    }

    // The account centre with a plain parameter text.
    Json::Value Center(const std::string& plain, bool equalChunks = true) {
        return CallJson("POST", "/account/invokeApi/invoke",
                        "loginName=tessera-demo&param=" + RsaParam(plain, equalChunks));
    }
    Json::Value CustomerQuery(const std::string& phone, const std::string& password) {
        // The values are encoded here although RsaParam encodes its result too: this inner layer
        // keeps an ampersand or equals sign in a password from splitting the parameter text once
        // it is decrypted.
        return Center("mobileNo=" + Encode(phone) + "&mobilePrefix=86&password=" + Encode(password) +
                      "&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword&_timestamp=1772438400000");
    }
    Json::Value Bind(const std::string& account, const char* env, const std::string& password) {
        return Center("customerNumber=" + Encode(account) + "&tradeEnvironment=" + env + "&password=" +
                      Encode(password) + "&_url=%2Frelated_account%2FbindCustomer&_timestamp=1772438400000");
    }
    // Opens count demo accounts through /account/web for the fixture's first customer (phone 13800000001): each new
    // account's password binds it, and the bind's token opens the next. Their numbers and passwords, in order.
    void MintDemoAccounts(int count, std::vector<std::pair<std::string, std::string>>& minted) {
        const std::string phone = "13800000001";
        std::string token = CustomerQuery(phone, "demo0001")["result"]["result"]["uuid"].asString();
        for (int i = 0; i < count; ++i) {
            const Json::Value made =
                CallJson("POST", "/account/web", "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(token, 8));
            // A failed assertion returns from this function only, leaving minted with fewer than
            // count entries, so a caller that needs all of them has to check its size.
            ASSERT_EQ(made["data"]["code"].asString(), "OK") << i << made;
            minted.emplace_back(made["data"]["context"]["ZEP4"].asString(),
                                made["data"]["context"]["password"].asString());
            // Binding the account just added yields the token for the next round; the token from
            // the customer query serves only the first.
            token = Bind(minted.back().first, "DEMO", minted.back().second)["result"]["result"]["uuid"].asString();
        }
    }
    std::string LoginParam(const std::string& user, const std::string& password, const char* userType) {
        // The fixed text takes 91 bytes, so once the encoded user, password and user type exceed
        // 26 bytes together, a second RSA chunk follows.
        return RsaParam("userId=" + Encode(user) + "&password=" + Encode(password) + "&lang=zh_CN&userType=" +
                            userType + "&companyId=1&platTypeKey=wkst&timeStamp=1772438400000",
                        false);
    }

    DemoServer server;
    int port = 0;
};

} // namespace webtest
