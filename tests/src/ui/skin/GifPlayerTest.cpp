#include "ui/skin/GifPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GifTestData.h"
#include "SkinWndSupport.h"
#include "platform/Encoding.h"

using namespace giftest;

namespace {

// The host and target: paints transparent frames in WM_PAINT. Its timer ticks are not passed on: frames
// advance only when a test calls OnFrameTimer, so no result depends on how fast the machine runs.
class GifHostWnd : public ParentWnd {
public:
    CGifPlayer* player = nullptr;
    void OnTimer(UINT_PTR) override {}
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, fill);
        if (player)
            player->DrawTarget(m_hWnd, &dc);
    }
};

std::string WriteGif(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(TESSERA_TEST_OUTPUT_DIR);
    const std::string path = std::string(TESSERA_TEST_OUTPUT_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

const std::vector<GifRgb> kColours = {{255, 255, 255}, {200, 40, 40}, {40, 160, 60}, {40, 80, 200}};

// A 12 x 12 picture: a frame colour around a square of the index given.
Frame Square(int index, int delay) {
    Frame f = Full(12, 12, 1, delay);
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 9; ++x)
            f.pixels[static_cast<std::size_t>(y * 12 + x)] = index;
    return f;
}

class GifPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreatePopup(CRect(0, 0, 120, 60)));
        host.player = &player;
        player.m_pHostWnd = &host;
        player.m_arrTargets.push_back(GifTarget{host.m_hWnd, {10, 10, 46, 46}});
    }
    void TearDown() override {
        player.Stop();
        host.player = nullptr;
        host.DestroyWindow();
    }
    GifHostWnd host;
    CGifPlayer player;
};

} // namespace

TEST_F(GifPlayerTest, OpaqueFramesAdvanceOnTheHostTimerAndLoop) {
    const Bytes gif = MakeGif(12, 12, {Square(1, 10), Square(2, 20), Square(3, 30)}, "GIF89a", kColours);
    ASSERT_TRUE(player.LoadFile(Utf8ToCString(WriteGif("three.gif", gif))));
    EXPECT_EQ(player.GetSize(), CSize(12, 12));
    player.m_bStretch = TRUE;
    player.Play();
    EXPECT_TRUE(player.IsTimerArmed());
    EXPECT_EQ(player.GetTimerPeriod(), CGifPlayer::kFirstFrameMs);
    PumpFor(10);
    SnapshotSheet sheet(3);
    sheet.Add(host);
    EXPECT_EQ(WindowPixel(host, 28, 28), RGB(200, 40, 40)); // the first frame's square, stretched 3x
    EXPECT_EQ(WindowPixel(host, 12, 12), RGB(200, 40, 40)); // its frame colour is index 1 too
    player.OnFrameTimer();
    EXPECT_GE(player.GetTimerPeriod(), 200u);
    EXPECT_EQ(WindowPixel(host, 28, 28), RGB(40, 160, 60));
    sheet.Add(host);
    player.OnFrameTimer();
    EXPECT_EQ(WindowPixel(host, 28, 28), RGB(40, 80, 200));
    sheet.Add(host);
    for (int i = 0; i < 7; ++i)
        player.OnFrameTimer();
    EXPECT_TRUE(player.IsTimerArmed()); // three frames loop forever
    sheet.Save("gif_player_frames");

    player.Stop();
    EXPECT_FALSE(player.IsTimerArmed());
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(GifPlayerTest, ShortImagesStopAtTheirWrapArounds) {
    struct Case {
        const char* sig;
        int frames;
        int ticksArmed; // timer ticks after which the timer is still re-armed
    } cases[] = {{"GIF89a", 2, 1}, {"GIF89a", 1, 1}, {"GIF87a", 2, 0}};
    for (const Case& c : cases) {
        std::vector<Frame> frames;
        for (int i = 0; i < c.frames; ++i)
            frames.push_back(Square(1 + i, 5));
        ASSERT_TRUE(player.LoadFile(Utf8ToCString(WriteGif("short.gif", MakeGif(12, 12, frames, c.sig, kColours)))));
        player.Play();
        int armed = 0;
        for (int tick = 0; tick < 6; ++tick) {
            player.OnFrameTimer();
            if (!player.IsTimerArmed())
                break;
            ++armed;
        }
        // Two frames: stop at the first wrap-around (tick 2); one frame: at the second (tick 2 as well, the
        // first tick wrapping already); a GIF87a image never re-arms.
        EXPECT_EQ(armed, c.ticksArmed) << c.sig << " " << c.frames;
    }
}

TEST_F(GifPlayerTest, TransparentFramesLetTheBackgroundShow) {
    Frame f = Square(2, 10);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 3 || x >= 9 || y < 3 || y >= 9)
                f.pixels[static_cast<std::size_t>(y * 12 + x)] = 0;
    f.transparent = 0;
    ASSERT_TRUE(player.LoadFile(Utf8ToCString(WriteGif("transparent.gif", MakeGif(12, 12, {f}, "GIF89a", kColours)))));
    player.m_bTransparent = TRUE;
    host.fill = RGB(30, 30, 30);
    player.Play();
    PumpFor(20);
    EXPECT_EQ(WindowPixel(host, 16, 16), RGB(40, 160, 60)); // the square
    EXPECT_EQ(WindowPixel(host, 11, 11), RGB(30, 30, 30));  // the background through the transparent edge
    SaveWindow(host, "gif_player_transparent");
}

TEST(GifPlayerOwnTimerTest, WithoutAHostFramesAdvanceOnThePlayersOwnTimer) {
    ParentWnd target;
    ASSERT_TRUE(target.CreatePopup(CRect(0, 0, 60, 60)));
    CGifPlayer player;
    player.m_arrTargets.push_back(GifTarget{target.m_hWnd, {10, 10, 22, 22}});
    // The second frame stays for ten minutes, so once the frames have moved on it is the one shown.
    const Bytes gif = MakeGif(12, 12, {Square(1, 10), Square(2, 60000), Square(3, 10)}, "GIF89a", kColours);
    ASSERT_TRUE(player.LoadFile(Utf8ToCString(WriteGif("own-timer.gif", gif))));
    player.Play();
    EXPECT_TRUE(player.IsTimerArmed());
    EXPECT_EQ(player.GetTimerPeriod(), CGifPlayer::kFirstFrameMs);
    ASSERT_TRUE(PumpUntil([&] { return player.GetFrameCounter() >= 1; }, 60000));
    EXPECT_GE(player.GetTimerPeriod(), 600000u); // the second frame's ten minutes
    EXPECT_EQ(WindowPixel(target, 16, 16), RGB(40, 160, 60));
    player.Stop();
    EXPECT_FALSE(player.IsTimerArmed());
    target.DestroyWindow();
}

TEST_F(GifPlayerTest, FilesThatAreNotGifsLeaveThePlayerEmpty) {
    EXPECT_FALSE(player.LoadFile(u"no/such/file.gif"));
    EXPECT_EQ(player.GetSize(), CSize(0, 0));
    EXPECT_FALSE(player.LoadFile(Utf8ToCString(WriteGif("text.gif", Bytes{'h', 'e', 'l', 'l', 'o'}))));
    player.Play();
    player.OnFrameTimer(); // no canvas: the timer stops after its first tick
    EXPECT_FALSE(player.IsTimerArmed());
}
