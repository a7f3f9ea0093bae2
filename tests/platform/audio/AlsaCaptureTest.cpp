/*
 * Runs an ALSA capture object through a whole recording on the "null" device, which needs no sound
 * hardware, and through an open that fails. The test owns the buffers: AddBuffer queues one, a
 * kData notice hands it back filled, and it has to be queued again to be used again. Notices
 * arrive as kOpen, then data, then kClose, after which WaitNotice returns false.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/AlsaSoundCapture.h"
#include "platform/audio/AudioDevice.h"

namespace {

TEST(AlsaCapture, TheNullDeviceOpensDeliversSilenceAndStops) {
  auto capture = pm::CreateAlsaSoundCapture();
  pm::CaptureFormat format;
  format.channels = 2;
  format.channelMask = 0x11;
  ASSERT_EQ(capture->Open("null", format), 0);
  pm::CaptureBuffer buffers[2];
  for (pm::CaptureBuffer& b : buffers) {
    b.data.assign(4096 * format.BlockAlign(), 0);
    ASSERT_EQ(capture->AddBuffer(&b), 0);
  }
  ASSERT_EQ(capture->Start(), 0);
  pm::CaptureNotice notice;
  ASSERT_TRUE(capture->WaitNotice(notice));
  EXPECT_EQ(notice.kind, pm::CaptureNotice::kOpen);
  // Four rounds over two buffers expect the order 0, 1, 0, 1, which holds only because each round
  // queues its buffer again.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(capture->WaitNotice(notice));
    ASSERT_EQ(notice.kind, pm::CaptureNotice::kData);
    EXPECT_EQ(notice.buffer, &buffers[i % 2]);
    EXPECT_EQ(notice.buffer->recorded, notice.buffer->data.size());
    EXPECT_TRUE(std::all_of(notice.buffer->data.begin(), notice.buffer->data.end(), [](auto x) { return x == 0; }));
    ASSERT_EQ(capture->AddBuffer(notice.buffer), 0);
  }
  // The reset gives both buffers back, the close notice ends the stream.
  ASSERT_EQ(capture->Reset(), 0);
  // Both buffers have left the queue here, though their notices are still unread.
  EXPECT_EQ(capture->Queued(), 0u);
  ASSERT_EQ(capture->Close(), 0);
  int returned = 0;
  while (capture->WaitNotice(notice) && notice.kind == pm::CaptureNotice::kData) ++returned;
  EXPECT_EQ(notice.kind, pm::CaptureNotice::kClose);
  EXPECT_EQ(returned, 2);
  EXPECT_FALSE(capture->WaitNotice(notice));
}

TEST(AlsaCapture, AMissingDeviceFailsWithAText) {
  auto capture = pm::CreateAlsaSoundCapture();
  const int code = capture->Open(pm::CaptureDeviceName(99), pm::CaptureFormat{});
  EXPECT_NE(code, 0);
  EXPECT_FALSE(capture->ErrorText(code).empty());
  pm::CaptureNotice notice;
  EXPECT_FALSE(capture->WaitNotice(notice));  // nothing comes, nothing hangs
  EXPECT_EQ(pm::CaptureDeviceName(-1), "default");
  EXPECT_EQ(pm::CaptureDeviceName(2), "plughw:2");
}

}  // namespace
