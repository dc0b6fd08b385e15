// The account server's advertisements: the list of a picture position (GET /ams/ads?position=&env=) and the
// pictures it names (GET /ams/ads/<position>.bmp). The demo platform has one, for the login window (position 1000):
// a banner drawn here, linking to the platform's page on demo accounts.

#include <cstdint>

#include "WebJson.h"
#include "WebServerImpl.h"

namespace {

constexpr int kLoginPosition = 1000;
constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 400;

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The banner: a night-blue ground brightening downwards, three gold bars stacked in a pyramid and a gold rule
// under them; a 24-bit bottom-up BMP file.
std::string LoginBanner() {
    const int rowBytes = (kPictureWidth * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * kPictureHeight);
    std::string bmp;
    bmp.reserve(54 + pixelBytes);
    bmp += "BM";
    PutLE(bmp, 54 + pixelBytes, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 54, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, kPictureWidth, 4);
    PutLE(bmp, kPictureHeight, 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 24, 2);
    PutLE(bmp, 0, 4);
    PutLE(bmp, pixelBytes, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 2835, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0, 4);
    // A bar: a trapezoid whose top is 24 pixels narrower on each side, 44 pixels high.
    struct Bar {
        int centre, top;
    };
    const Bar bars[] = {{180, 170}, {128, 220}, {232, 220}};
    auto inBar = [&](int x, int y, bool& lit) {
        for (const Bar& b : bars) {
            if (y < b.top || y >= b.top + 44)
                continue;
            const int half = 28 + (y - b.top) * 24 / 44;
            if (x >= b.centre - half && x < b.centre + half) {
                lit = x < b.centre - half + 6 || y < b.top + 5; // the bright edge of the bar
                return true;
            }
        }
        return false;
    };
    for (int row = 0; row < kPictureHeight; ++row) {
        const int y = kPictureHeight - 1 - row; // bottom-up rows
        std::string line;
        for (int x = 0; x < kPictureWidth; ++x) {
            int r = 16 + y * 24 / kPictureHeight, g = 32 + y * 40 / kPictureHeight, b = 64 + y * 64 / kPictureHeight;
            bool lit = false;
            if (inBar(x, y, lit)) {
                r = lit ? 255 : 214;
                g = lit ? 224 : 168;
                b = lit ? 130 : 52;
            } else if (y >= 272 && y < 275 && x >= 60 && x < 300) {
                r = 214;
                g = 168;
                b = 52;
            }
            line += static_cast<char>(b);
            line += static_cast<char>(g);
            line += static_cast<char>(r);
        }
        line.resize(static_cast<std::size_t>(rowBytes), '\0');
        bmp += line;
    }
    return bmp;
}

} // namespace

void WebServer::Impl::RegisterAdRoutes() {
    Route("GET", "/ams/ads", [this](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        const auto position = p.count("position") ? WebParseInt(p.at("position"), 0, 1000000) : std::nullopt;
        const std::string env = p.count("env") && p.at("env") == "real" ? "real" : "demo";
        JsonArray ads;
        if (position && *position == kLoginPosition) {
            const std::string site = "http://127.0.0.1:" + std::to_string(port);
            ads.Add(OrderedJson()
                        .Int("position", kLoginPosition)
                        .Str("text", "注册模拟账户")
                        .Str("link", site + "/web/" + env + "/regdemo")
                        .Str("picture", site + "/ams/ads/" + std::to_string(kLoginPosition) + ".bmp")
                        .End());
        }
        return WebReply{OrderedJson().Str("code", "AMS_OK").Raw("ads", ads.End()).End()};
    });
    Route("GET", "/ams/ads/1000.bmp", [](const httplib::Request&) {
        static const std::string picture = LoginBanner();
        return WebReply{picture, "image/bmp"};
    });
}
