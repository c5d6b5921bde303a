#include "Bytes.h"
#include "RtspMessage.h"
#include "RtspSession.h"
#include "Sdp.h"

#include "device/LumoNet.h"

#include <gtest/gtest.h>

using namespace lumo::net;
using Kind = RtspItem::Kind;

namespace
{

RtspItem next(std::string_view s)
{
    return nextRtspItem(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

} // namespace

TEST(RtspItems, ReplyWithHeadersAndBody)
{
    const std::string text =
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\ncontent-length: 4\r\nWWW-Authenticate: A\r\nwww-authenticate: B\r\n\r\nbodyX";
    const RtspItem item = next(text);
    ASSERT_EQ(item.kind, Kind::Message);
    EXPECT_EQ(item.used, text.size() - 1);
    EXPECT_EQ(item.message.status, 200);
    EXPECT_EQ(item.message.header("cseq"), "3");
    EXPECT_EQ(item.message.headersNamed("WWW-Authenticate"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(item.message.body, "body");
}

TEST(RtspItems, HalfOfAnythingWaitsForMore)
{
    const std::string reply = "RTSP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody", data = std::string("$\0\0\4abcd", 8);
    for (size_t n = 0; n < reply.size(); ++n)
        EXPECT_EQ(next(reply.substr(0, n)).kind, Kind::NeedMore) << n;
    for (size_t n = 0; n < data.size(); ++n)
        EXPECT_EQ(next(data.substr(0, n)).kind, Kind::NeedMore) << n;
}

TEST(RtspItems, InterleavedData)
{
    const std::string bytes("$\5\0\3abcRTSP", 11);
    const RtspItem item = next(bytes);
    ASSERT_EQ(item.kind, Kind::Data);
    EXPECT_EQ(item.channel, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.data), item.size), "abc");
    EXPECT_EQ(item.used, 7u);
}

TEST(RtspItems, RequestOfTheServer)
{
    const RtspItem item = next("OPTIONS rtsp://h/ RTSP/1.0\r\nCSeq: 9\r\n\r\n");
    ASSERT_EQ(item.kind, Kind::Message);
    EXPECT_EQ(item.message.status, 0);
    EXPECT_EQ(item.message.method, "OPTIONS");
}

TEST(RtspItems, NonsenseIsSkippedUpToTheNextBeginning)
{
    const RtspItem item = next(std::string("\1\2\3$\0\0\1a", 8));
    EXPECT_EQ(item.kind, Kind::Skipped);
    EXPECT_EQ(item.used, 3u);
}

TEST(RtspItems, OversizedAndBrokenMessagesAreBad)
{
    EXPECT_EQ(next("RTSP/1.0 200 OK\r\nContent-Length: 99999999\r\n\r\n").kind, Kind::Bad);
    EXPECT_EQ(next("RTSP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n").kind, Kind::Bad);
    EXPECT_EQ(next("RTSP/1.0 banana\r\n\r\n").kind, Kind::Bad);
    EXPECT_EQ(next("NONSENSE\r\n\r\n").kind, Kind::Bad);
    EXPECT_EQ(next("RTSP/1.0 200 OK\r\n" + std::string(20000, 'x')).kind, Kind::Bad);
}

struct UrlRow {
    const char* text;
    const char* host;
    int port;
    const char* kept;
    bool udp;
    const char* user;
    const char* password;
};

class UrlTest : public testing::TestWithParam<UrlRow>
{
};

TEST_P(UrlTest, Parts)
{
    const UrlRow& row = GetParam();
    const RtspUrl url = parseRtspUrl(row.text);
    ASSERT_TRUE(url.valid) << row.text;
    EXPECT_EQ(url.host, row.host);
    EXPECT_EQ(url.port, row.port);
    EXPECT_EQ(url.text, row.kept);
    EXPECT_EQ(url.udp, row.udp);
    EXPECT_EQ(url.user, row.user);
    EXPECT_EQ(url.password, row.password);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlTest,
    testing::Values(UrlRow{"rtsp://10.0.0.9/live", "10.0.0.9", 554, "rtsp://10.0.0.9:554/live", false, "", ""},
                    UrlRow{"RTSP://cam:8554", "cam", 8554, "rtsp://cam:8554", false, "", ""},
                    UrlRow{"rtsp://u:p%40ss@cam:8554/a?x=1&transport=udp&y=2", "cam", 8554, "rtsp://cam:8554/a?x=1&y=2",
                           true, "u", "p@ss"},
                    UrlRow{"rtsp://cam/a?transport=udp", "cam", 554, "rtsp://cam:554/a", true, "", ""},
                    UrlRow{"rtsp://cam/a?transport=tcp", "cam", 554, "rtsp://cam:554/a", false, "", ""},
                    UrlRow{"rtsp://[::1]:8554/a", "::1", 8554, "rtsp://[::1]:8554/a", false, "", ""}));

TEST(RtspUrl, WhatIsNoneIsRefused)
{
    for (const char* text : {"", "http://h/", "rtsp://", "rtsp:///x", "rtsp://h:0/", "rtsp://h:70000/", "rtsp://[::1/x",
                             "rtsp://h/a b", "rtsp://h/a\r\nX: y"})
        EXPECT_FALSE(parseRtspUrl(text).valid) << text;
}

TEST(RtspUrl, HostIsReplacedPortAndPathKept)
{
    EXPECT_EQ(withHost("rtsp://192.168.1.2:8554/a/b?c", "10.0.0.9"), "rtsp://10.0.0.9:8554/a/b?c");
    EXPECT_EQ(withHost("rtsp://u:p@cam/a", "::1"), "rtsp://[::1]/a");
    EXPECT_EQ(withHost("rtsp://[fe80::1]:554", "h"), "rtsp://h:554");
    EXPECT_EQ(withHost("nonsense", "h"), "nonsense");
}

TEST(Control, AgainstItsBase)
{
    EXPECT_EQ(resolveControl("rtsp://h/a/", "track1"), "rtsp://h/a/track1");
    EXPECT_EQ(resolveControl("rtsp://h/a", "track1"), "rtsp://h/a/track1");
    EXPECT_EQ(resolveControl("rtsp://h/a", "*"), "rtsp://h/a");
    EXPECT_EQ(resolveControl("rtsp://h/a", ""), "rtsp://h/a");
    EXPECT_EQ(resolveControl("rtsp://h/a", "rtsp://o/b"), "rtsp://o/b");
    EXPECT_EQ(resolveControl("rtsp://h:1/a/b", "/c"), "rtsp://h:1/c");
}

TEST(RtspStatus, ErrorsOfTheTable)
{
    EXPECT_EQ(errorOfRtspStatus(401), LUMONET_ERR_PASSWORD);
    EXPECT_EQ(errorOfRtspStatus(403), LUMONET_ERR_REFUSED);
    EXPECT_EQ(errorOfRtspStatus(404), LUMONET_ERR_REFUSED);
    EXPECT_EQ(errorOfRtspStatus(408), LUMONET_ERR_TIMEOUT);
    EXPECT_EQ(errorOfRtspStatus(453), LUMONET_ERR_SESSIONS);
    EXPECT_EQ(errorOfRtspStatus(461), LUMONET_ERR_UNSUPPORTED);
    EXPECT_EQ(errorOfRtspStatus(503), LUMONET_ERR_REFUSED);
}

TEST(SdpText, MediaWithTheirFormats)
{
    const Sdp sdp = parseSdp("v=0\r\na=control:*\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 h264/90000\r\n"
                             "a=fmtp:96 Packetization-Mode=1; sprop-parameter-sets=Zz==,aA==\r\na=framerate:25.0\r\n"
                             "a=control:stream=0\r\nm=audio 0 RTP/AVP 8\r\na=control:stream=1\r\n"
                             "m=audio 0 RTP/AVP 0\r\na=sendonly\r\n");
    EXPECT_EQ(sdp.control, "*");
    ASSERT_EQ(sdp.media.size(), 3u);
    EXPECT_EQ(sdp.media[0].encoding, "H264");
    EXPECT_EQ(sdp.media[0].clockRate, 90000u);
    EXPECT_EQ(sdp.media[0].fps, 25);
    EXPECT_EQ(sdp.media[0].parameter("packetization-mode"), "1");
    EXPECT_EQ(sdp.media[0].parameter("sprop-parameter-sets"), "Zz==,aA==");
    EXPECT_EQ(sdp.media[1].encoding, "PCMA");
    EXPECT_TRUE(sdp.media[1].fromDevice);
    EXPECT_FALSE(sdp.media[2].fromDevice);
}

TEST(SdpText, NonsenseIsPassedOver)
{
    EXPECT_TRUE(parseSdp("").media.empty());
    EXPECT_TRUE(parseSdp("<html>no</html>\n=\nm\n").media.empty());
    const Sdp sdp =
        parseSdp("m=\nm=video\na=rtpmap:\na=rtpmap:x y\na=fmtp\na=framerate:-3\na=x-dimensions:99999999999,1\n");
    ASSERT_EQ(sdp.media.size(), 2u);
    EXPECT_EQ(sdp.media[1].fps, 0);
    EXPECT_EQ(sdp.media[1].width, 0);
}

TEST(SdpText, ManyMediaAreBounded)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "m=video 0 RTP/AVP 96\r\na=control:c" + std::to_string(i) + "\r\n";
    const Sdp sdp = parseSdp(text);
    ASSERT_EQ(sdp.media.size(), 16u);
    EXPECT_EQ(sdp.media.back().control, "c15");
}
