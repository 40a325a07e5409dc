// --video end to end: the shows exported, and the files decoded back with FFmpeg's libraries and
// set against what --record, --wav and --trace give for the same run.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include "emulator/pc_types.h"
#include "host/outputs/video/video_writer.h"
#include "host/window/scaler.h"
#include "host/content/formats/png_pixels.h"
#include "host/content/formats/wav_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAudioRate = 48000;
constexpr double kFramePeriodS = 800.0 * 449 / 25'175'000;  // mode 13h
constexpr double kTextFramePeriodS = 900.0 * 449 / 28'322'000;
constexpr double kLinesBeforeRetraceS = 412.0 * 800 / 25'175'000;

struct RunResult {
  int status = -1;
  std::string err;
};

// The executable with arguments; the shell in front of it takes limits (as ulimit).
RunResult run(const std::string& executable, const std::vector<std::string>& arguments,
        const fs::path& dir, const std::string& limits = "") {
  std::string command = limits + " exec '" + executable + "' --headless --text-dump=none";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " 2>'" + (dir / "stderr.txt").string() + "'";
  RunResult result;
  const int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(dir / "stderr.txt");
  result.err.assign(std::istreambuf_iterator<char>(err), {});
  return result;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
  bool operator==(const Picture&) const = default;
};

Picture read_png(const fs::path& path) {
  content_tools::PngPixels rgb;
  std::string fault;
  Picture picture;
  if (!content_tools::read_png_pixels(path.string(), content_tools::PixelLayout::rgb, rgb, fault)) {
    ADD_FAILURE() << path << ": " << fault;
    return picture;
  }
  picture.width = rgb.width;
  picture.height = rgb.height;
  const std::vector<uint8_t>& bytes = rgb.bytes;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    picture.rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  }
  return picture;
}

// A recorded frame as the video shows it: scaled sharply, as the window scales, to the size.
Picture scaled(const Picture& frame, int width, int height) {
  host::SharpScaler scaler;
  scaler.configure(frame.width, frame.height, width, height);
  Picture out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  scaler.draw(frame.rgb.data(), nullptr, out.rgb.data(), width);
  return out;
}

// What a player gets out of a video file.
struct Decoded {
  std::string format;
  std::string video_codec;
  std::string audio_codec;
  std::string pixel_format;
  int width = 0;
  int height = 0;
  double duration_s = 0;
  AVRational video_time_base{0, 1};
  AVRational frame_rate{0, 1};
  AVRational real_frame_rate{0, 1};  // what ffprobe reads as r_frame_rate
  AVRational sample_aspect_ratio{0, 1};
  std::string colour;  // range, matrix, primaries and transfer as FFmpeg names them
  double video_start_s = 0;
  std::vector<double> frame_times_s;  // presentation times, in order
  std::vector<int64_t> frame_pts;
  std::vector<Picture> frames;        // when asked for, and the frames are RGB
  std::vector<int16_t> samples;       // when the sound is 16-bit or float
  int64_t sample_count = 0;
  double audio_start_s = 0;
};

Decoded decode(const fs::path& path, bool keep_pixels) {
  Decoded decoded;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return decoded;
  }
  EXPECT_GE(avformat_find_stream_info(input, nullptr), 0);
  decoded.format = input->iformat->name;
  decoded.duration_s = static_cast<double>(input->duration) / AV_TIME_BASE;
  std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
  int video = -1;
  int audio = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* parameters = input->streams[i]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) continue;
    decoders[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoders[i], parameters);
    EXPECT_GE(avcodec_open2(decoders[i], codec, nullptr), 0);
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
      video = static_cast<int>(i);
      decoded.video_codec = codec->name;
      decoded.width = parameters->width;
      decoded.height = parameters->height;
      decoded.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters->format));
      decoded.video_time_base = input->streams[i]->time_base;
      decoded.frame_rate = input->streams[i]->avg_frame_rate;
      decoded.real_frame_rate = input->streams[i]->r_frame_rate;
      decoded.sample_aspect_ratio = av_guess_sample_aspect_ratio(input, input->streams[i], nullptr);
      decoded.colour = std::string(av_color_range_name(parameters->color_range)) + " " +
                       av_color_space_name(parameters->color_space) + " " +
                       av_color_primaries_name(parameters->color_primaries) + " " +
                       av_color_transfer_name(parameters->color_trc);
      const AVStream* stream = input->streams[i];
      decoded.video_start_s = stream->start_time == AV_NOPTS_VALUE
                                  ? 0
                                  : static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
    } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
      audio = static_cast<int>(i);
      decoded.audio_codec = codec->name;
      const AVStream* stream = input->streams[i];
      decoded.audio_start_s = stream->start_time == AV_NOPTS_VALUE
                                  ? 0
                                  : static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take_frames = [&](int index) {
    AVCodecContext* decoder = decoders[index];
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      if (index == video) {
        const int64_t pts = frame->best_effort_timestamp;
        decoded.frame_pts.push_back(pts);
        decoded.frame_times_s.push_back(static_cast<double>(pts) *
                                        av_q2d(input->streams[index]->time_base));
        if (keep_pixels && frame->format == AV_PIX_FMT_GBRP) {  // planes G, B, R
          Picture picture{frame->width, frame->height, {}};
          for (int y = 0; y < frame->height; ++y) {
            const uint8_t* green = frame->data[0] + y * frame->linesize[0];
            const uint8_t* blue = frame->data[1] + y * frame->linesize[1];
            const uint8_t* red = frame->data[2] + y * frame->linesize[2];
            for (int x = 0; x < frame->width; ++x) {
              picture.rgb.push_back(uint32_t{red[x]} << 16 | uint32_t{green[x]} << 8 | blue[x]);
            }
          }
          decoded.frames.push_back(std::move(picture));
        }
      } else if (index == audio) {
        decoded.sample_count += frame->nb_samples;
        if (frame->format == AV_SAMPLE_FMT_S16) {
          const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
          decoded.samples.insert(decoded.samples.end(), samples, samples + frame->nb_samples);
        } else if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
          const auto* samples = reinterpret_cast<const float*>(frame->data[0]);  // one channel
          for (int i = 0; i < frame->nb_samples; ++i) {
            decoded.samples.push_back(static_cast<int16_t>(
                std::clamp(samples[i] * 32768.0f, -32768.0f, 32767.0f)));
          }
        }
      }
    }
  };
  while (av_read_frame(input, packet) >= 0) {
    const int index = packet->stream_index;
    if (decoders[index] != nullptr && avcodec_send_packet(decoders[index], packet) >= 0) {
      take_frames(index);
    }
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (decoders[i] == nullptr) continue;
    avcodec_send_packet(decoders[i], nullptr);
    take_frames(static_cast<int>(i));
    avcodec_free_context(&decoders[i]);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return decoded;
}

// The boxes of an MP4 file: the top level's types in order, and whether any track has an edit
// list.
struct Mp4Boxes {
  std::vector<std::string> top;
  bool edit_list = false;
};

void walk_boxes(const std::string& bytes, size_t from, size_t end, bool top, Mp4Boxes& boxes) {
  while (from + 8 <= end) {
    uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<uint8_t>(bytes[from + i]);
    size_t header = 8;
    if (size == 1 && from + 16 <= end) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<uint8_t>(bytes[from + i]);
      header = 16;
    }
    if (size == 0) size = end - from;
    if (size < header || size > end - from) {
      ADD_FAILURE() << "a box runs past its end at " << from;
      return;
    }
    const std::string type = bytes.substr(from + 4, 4);
    if (top) boxes.top.push_back(type);
    if (type == "edts" || type == "elst") boxes.edit_list = true;
    if (type == "moov" || type == "trak") walk_boxes(bytes, from + header, from + size, false, boxes);
    from += size;
  }
}

Mp4Boxes read_boxes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  Mp4Boxes boxes;
  walk_boxes(bytes, 0, bytes.size(), true, boxes);
  return boxes;
}

std::vector<int16_t> read_wav(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  content_tools::WavFile wav;
  content_tools::ContentFault fault{path.string(), 0, "", ""};
  std::vector<int16_t> samples;
  if (!content_tools::read_wav(bytes, wav, fault)) {
    ADD_FAILURE() << fault.message();
    return samples;
  }
  samples.resize(wav.data.size() / 2);
  std::memcpy(samples.data(), wav.data.data(), samples.size() * 2);
  return samples;
}

// The "t" of each frame event of a trace, and of the first out of the value to the port (when
// a port is given).
struct TraceTimes {
  std::vector<double> frames_s;
  double first_out_s = -1;
};

TraceTimes read_trace(const fs::path& path, int port = -1, int value = 0) {
  TraceTimes times;
  std::ifstream file(path);
  const std::string out = "\"ev\":\"out\",\"port\":" + std::to_string(port) +
                          ",\"value\":" + std::to_string(value) + ",";
  for (std::string line; std::getline(file, line);) {
    const double t = std::stod(line.substr(line.find("\"t\":") + 4)) / 1e9;
    if (line.find("\"ev\":\"frame\"") != std::string::npos) times.frames_s.push_back(t);
    if (times.first_out_s < 0 && line.find(out) != std::string::npos) times.first_out_s = t;
  }
  return times;
}

class VideoExport : public ::testing::Test {
 protected:
  VideoExport() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("video_export_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~VideoExport() override { fs::remove_all(dir); }
  std::string file(const char* name) const { return (dir / name).string(); }

  fs::path dir;
};

// The lossless file is the recording frame for frame at the chosen size, each frame at its
// emulated time (the start screen, the mode set's missing frames, mode 13h, the exit and the
// text mode of the end screen), its sound the WAV's, and after the end the end screen held
// for the tail in silence. Mode 13h frames as --record takes them: each pixel row once, or with
// --scanlines the 400 scan lines.
class LosslessExport : public VideoExport, public ::testing::WithParamInterface<bool> {};

TEST_P(LosslessExport, IsTheRecordingAndTheSound) {
  std::vector<std::string> options = {"--keys", "1s:esc", "--video", file("show.mkv"),
                                      "--video-height", "480", "--video-tail", "1s", "--record",
                                      file("frames"), "--wav", file("show.wav"), "--trace",
                                      file("run.jsonl"), "--trace-events", "frame,exit"};
  if (GetParam()) options.push_back("--scanlines");
  const RunResult result = run(SCROLLSHOW, options, dir);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(fs::exists(file("show.mkv.tmp")));

  const Decoded video = decode(file("show.mkv"), true);
  EXPECT_EQ(video.video_codec, "h264");
  EXPECT_EQ(video.audio_codec, "flac");
  EXPECT_EQ(video.pixel_format, "gbrp");
  ASSERT_EQ(video.width, 640);
  ASSERT_EQ(video.height, 480);

  std::vector<fs::path> recorded;
  for (const auto& entry : fs::directory_iterator(file("frames"))) recorded.push_back(entry.path());
  std::sort(recorded.begin(), recorded.end());
  const TraceTimes trace = read_trace(file("run.jsonl"));
  ASSERT_EQ(recorded.size(), trace.frames_s.size());
  ASSERT_GT(video.frames.size(), recorded.size());
  ASSERT_EQ(video.frames.size(), video.frame_times_s.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    const Picture expected = scaled(read_png(recorded[i]), 640, 480);
    ASSERT_TRUE(video.frames[i] == expected) << "frame " << i;
    // Shown from the start of its picture, which is 412 scan lines before its retrace (the
    // first frame's text lines take a little less: millisecond timestamps cover it).
    EXPECT_NEAR(video.frame_times_s[i], trace.frames_s[i] - kLinesBeforeRetraceS, 0.0015)
        << "frame " << i;
  }

  // The sound is the WAV's, then silence for the tail.
  const std::vector<int16_t> wav = read_wav(file("show.wav"));
  ASSERT_GE(video.samples.size(), wav.size() + kAudioRate - 1);
  EXPECT_LE(video.samples.size(), wav.size() + kAudioRate + 1);
  EXPECT_TRUE(std::equal(wav.begin(), wav.end(), video.samples.begin()));
  EXPECT_TRUE(std::all_of(video.samples.begin() + static_cast<ptrdiff_t>(wav.size()),
                          video.samples.end(), [](int16_t s) { return s == 0; }));

  // The end screen after the program's end, at the text mode's rate to the tail's end: a
  // picture the recording never showed (the program ended before the beam drew it).
  const double end_s = static_cast<double>(wav.size()) / kAudioRate;
  const size_t tail_frames = video.frames.size() - recorded.size();
  EXPECT_NEAR(static_cast<double>(tail_frames), 1.0 / kTextFramePeriodS, 2.0);
  EXPECT_NE(video.frames.back(), video.frames[recorded.size() - 1]);
  EXPECT_EQ(video.frames.back(), video.frames[recorded.size() + 5]);
  for (size_t i = recorded.size() + 1; i < video.frames.size(); ++i) {
    EXPECT_NEAR(video.frame_times_s[i] - video.frame_times_s[i - 1], kTextFramePeriodS, 0.0011);
  }
  // Sound and picture end together, within a frame.
  EXPECT_NEAR(video.frame_times_s.back() + kTextFramePeriodS, end_s + 1.0, kFramePeriodS);
  EXPECT_NEAR(video.duration_s, end_s + 1.0, kFramePeriodS);
}

INSTANTIATE_TEST_SUITE_P(Rows, LosslessExport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ScanLines" : "PixelRows";
                         });

// The lossless file at the PC's own pixels is the recording itself, mode 13h frame for frame
// (text mode reduced to its size), shown 4:3 by the pixels' shape, its colour tagged as the
// RGB it is.
TEST_F(VideoExport, NativeLosslessIsTheRecording) {
  const RunResult result =
      run(SCROLLSHOW, {"--keys", "1s:esc", "--video", file("show.mkv"), "--video-height", "native",
                       "--video-tail", "0", "--record", file("frames")},
          dir);
  ASSERT_EQ(result.status, 0) << result.err;
  const Decoded video = decode(file("show.mkv"), true);
  ASSERT_EQ(video.width, 320);
  ASSERT_EQ(video.height, 200);
  EXPECT_EQ(av_cmp_q(video.sample_aspect_ratio, AVRational{5, 6}), 0)
      << video.sample_aspect_ratio.num << ":" << video.sample_aspect_ratio.den;
  EXPECT_EQ(video.colour, "pc gbr bt709 iec61966-2-1");

  std::vector<fs::path> recorded;
  for (const auto& entry : fs::directory_iterator(file("frames"))) recorded.push_back(entry.path());
  std::sort(recorded.begin(), recorded.end());
  ASSERT_EQ(video.frames.size(), recorded.size());
  int mode13h_frames = 0;
  for (size_t i = 0; i < recorded.size(); ++i) {
    const Picture frame = read_png(recorded[i]);
    if (frame.width == 320) {
      ++mode13h_frames;
      ASSERT_TRUE(video.frames[i] == frame) << "frame " << i;
    } else {
      ASSERT_TRUE(video.frames[i] == scaled(frame, 320, 200)) << "frame " << i;
    }
  }
  EXPECT_GT(mode13h_frames, 20);
}

// The sample starts in the video within one frame of the frame the display showed when the
// program started the card's playback.
TEST_F(VideoExport, SoundStartsWithItsFrame) {
  // Lossless, and in the MP4, whose priming has no edit list to skip it: there the sound starts
  // where the lossless one does but for the few milliseconds of AAC's pre-echo.
  std::vector<double> starts_s;
  for (const char* name : {"zoom.mkv", "zoom.mp4"}) {
    SCOPED_TRACE(name);
    const RunResult result = run(ZOOMSHOW,
                                 {"--keys", "0:y,0:2,0:7", "--max-time", "2.3s", "--video",
                                  file(name), "--video-height", "200", "--trace",
                                  file("run.jsonl"), "--trace-events", "out,frame",
                                  "--trace-ports", "22Ch"},
                                 dir);
    ASSERT_EQ(result.status, 3) << result.err;
    const TraceTimes trace = read_trace(file("run.jsonl"), 0x22C, 0x14);  // 8-bit DMA output
    ASSERT_GT(trace.first_out_s, 0);
    const size_t start_frame =
        std::lower_bound(trace.frames_s.begin(), trace.frames_s.end(), trace.first_out_s) -
        trace.frames_s.begin();

    const Decoded video = decode(file(name), false);
    ASSERT_EQ(video.frame_times_s.size(), trace.frames_s.size());
    const auto first_sound =
        std::find_if(video.samples.begin(), video.samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first_sound, video.samples.end());
    const double sound_s =
        video.audio_start_s + static_cast<double>(first_sound - video.samples.begin()) / kAudioRate;
    EXPECT_GE(sound_s, video.frame_times_s[start_frame] - kFramePeriodS);
    EXPECT_LE(sound_s, video.frame_times_s[start_frame + 1] + kFramePeriodS);
    starts_s.push_back(sound_s);
  }
  ASSERT_EQ(starts_s.size(), 2u);
  EXPECT_NEAR(starts_s[1], starts_s[0], 0.006);
}

struct ProbeCase {
  const char* name;
  std::vector<std::string> options;
  const char* format;  // as libavformat names its demuxer
  const char* video_codec;
  const char* audio_codec;
  bool constant_rate;
};

// The everyday formats probe with their codecs, 4:2:0 picture, the frames of the lossless
// export of the same run, and its duration; the constant rate has one frame per tick of
// 1796/125875 s.
TEST_F(VideoExport, FormatsProbeWithTheirStreams) {
  const std::vector<std::string> show = {"--keys", "1s:esc", "--video-height", "240",
                                         "--video-tail", "0.5s"};
  std::vector<std::string> lossless = show;
  lossless.insert(lossless.end(), {"--video", file("reference.mkv")});
  ASSERT_EQ(run(SCROLLSHOW, lossless, dir).status, 0);
  const Decoded reference = decode(file("reference.mkv"), false);
  ASSERT_GT(reference.frame_times_s.size(), 100u);

  const ProbeCase cases[] = {
      {"mp4", {"--video", file("show.mp4")}, "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", false},
      {"webm", {"--video", file("show.webm")}, "matroska,webm", "vp9", "opus", false},
      {"mp4 at the constant rate",
       {"--video", file("constant.mp4"), "--video-rate", "constant"},
       "mov,mp4,m4a,3gp,3g2,mj2",
       "h264",
       "aac",
       true},
  };
  for (const ProbeCase& probe : cases) {
    SCOPED_TRACE(probe.name);
    std::vector<std::string> options = show;
    options.insert(options.end(), probe.options.begin(), probe.options.end());
    const RunResult result = run(SCROLLSHOW, options, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const Decoded video = decode(probe.options[1], false);
    EXPECT_EQ(video.format, probe.format);
    EXPECT_EQ(video.video_codec, probe.video_codec);
    EXPECT_EQ(video.audio_codec, probe.audio_codec);
    EXPECT_EQ(video.pixel_format, "yuv420p");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    // Matroska declares the mode 13h rate as a frame's length in nanoseconds; MP4 gives it in
    // its decoding times (Mp4StartsFastAtTheDisplaysRate).
    if (video.format == std::string("matroska,webm")) {
      EXPECT_NEAR(av_q2d(video.frame_rate), 125875.0 / 1796, 1e-3);
    }
    EXPECT_NEAR(video.duration_s, reference.duration_s, kFramePeriodS);
    EXPECT_NEAR(static_cast<double>(video.sample_count) / kAudioRate, reference.duration_s,
                kFramePeriodS);
    if (!probe.constant_rate) {
      EXPECT_EQ(video.frame_times_s.size(), reference.frame_times_s.size());
      continue;
    }
    // One frame each 1796/125875 s exactly from the first: the mode set's gap is filled by
    // repeats.
    ASSERT_GT(video.frame_pts.size(), 2u);
    const int64_t tick = video.frame_pts[1] - video.frame_pts[0];
    EXPECT_EQ(av_cmp_q(av_mul_q(video.video_time_base, AVRational{static_cast<int>(tick), 1}),
                       AVRational{1796, 125875}),
              0);
    EXPECT_NEAR(static_cast<double>(video.frame_pts.size()),
                video.duration_s / kFramePeriodS, 1.0);
    for (size_t i = 0; i < video.frame_pts.size(); ++i) {
      ASSERT_EQ(video.frame_pts[i], video.frame_pts[0] + static_cast<int64_t>(i) * tick)
          << "frame " << i;
    }
  }
}

// The first picture of a 4:2:0 file, its three planes as the decoder gives them.
struct YuvPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> planes[3];  // Y full size, U and V half each way
};

YuvPicture first_yuv_picture(const fs::path& path) {
  YuvPicture picture;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return picture;
  }
  avformat_find_stream_info(input, nullptr);
  const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodecParameters* parameters = input->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, parameters);
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool got = false;
  while (!got && av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) {
      got = avcodec_receive_frame(decoder, frame) >= 0;
    }
    av_packet_unref(packet);
  }
  if (!got) {
    avcodec_send_packet(decoder, nullptr);
    got = avcodec_receive_frame(decoder, frame) >= 0;
  }
  if (got && frame->format == AV_PIX_FMT_YUV420P) {
    picture.width = frame->width;
    picture.height = frame->height;
    for (int plane = 0; plane < 3; ++plane) {
      const int width = plane == 0 ? frame->width : frame->width / 2;
      const int height = plane == 0 ? frame->height : frame->height / 2;
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
        picture.planes[plane].insert(picture.planes[plane].end(), row, row + width);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&input);
  return picture;
}

struct RowPairCase {
  const char* name;
  uint32_t top;     // the colour of the even pixel rows
  uint32_t bottom;  // and of the odd ones
  int top_luma;     // limited-range BT.709
  int bottom_luma;
  int u;            // of the two colours' average
  int v;
};

// Two rows of different colours share one row of chroma: the colour of the two together, as a
// conversion of the whole frame gives it (red above blue came out blue). Mode 13h frames of
// alternate pixel rows go through the video module into an MP4 at the frame's own height.
TEST_F(VideoExport, ChromaIsTheColourOfBothRows) {
  const RowPairCase cases[] = {
      {"red above blue", 0xFF0000, 0x0000FF, 63, 32, 171, 179},
      {"white above black", 0xFFFFFF, 0x000000, 235, 16, 128, 128},
      {"green above magenta", 0x00FF00, 0xFF00FF, 173, 78, 128, 128},
  };
  void* module = ::dlopen(VIDEO_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  using Factory = host::VideoEncoder* (*)();
  const auto make = reinterpret_cast<Factory>(::dlsym(module, host::kVideoEncoderFactory));
  ASSERT_NE(make, nullptr);
  for (const RowPairCase& pair : cases) {
    SCOPED_TRACE(pair.name);
    std::vector<uint32_t> pixels(320 * 400);
    for (int line = 0; line < 400; ++line) {  // each pixel row drawn on two scan lines
      std::fill_n(pixels.begin() + line * 320, 320, (line / 2) % 2 == 0 ? pair.top : pair.bottom);
    }
    std::unique_ptr<host::VideoEncoder> encoder(make());
    host::VideoSettings settings;
    settings.path = file("rows.mp4");
    settings.height = 200;
    ASSERT_TRUE(encoder->open(settings)) << encoder->error();
    for (int i = 0; i < 5; ++i) {
      emulator::DisplayFrame frame;
      frame.number = static_cast<uint64_t>(i);
      frame.t_ns = 20'000'000 + i * static_cast<int64_t>(kFramePeriodS * 1e9);
      frame.width = 320;
      frame.height = 400;
      frame.rgb = pixels.data();
      ASSERT_TRUE(encoder->add_frame(frame));
    }
    const std::vector<int16_t> silence(4800, 0);
    ASSERT_TRUE(encoder->add_audio(silence.data(), silence.size()));
    ASSERT_TRUE(encoder->finish()) << encoder->error();

    const YuvPicture picture = first_yuv_picture(file("rows.mp4"));
    ASSERT_EQ(picture.height, 200);
    // Away from the edges, where the encoder's blocks meet nothing else.
    const int x = picture.width / 2;
    for (int y = 90; y < 110; ++y) {
      EXPECT_NEAR(picture.planes[0][static_cast<size_t>(y * picture.width + x)],
                  y % 2 == 0 ? pair.top_luma : pair.bottom_luma, 8)
          << "row " << y;
    }
    const size_t middle = static_cast<size_t>(50 * (picture.width / 2) + x / 2);
    EXPECT_NEAR(picture.planes[1][middle], pair.u, 4);
    EXPECT_NEAR(picture.planes[2][middle], pair.v, 4);
  }
}

struct SiteCase {
  const char* name;
  const char* executable;
  std::vector<std::string> options;
};

// The MP4 that video sites and editors take as it is: its index before the media data, no edit
// lists, both tracks from 0, and the mode 13h rate read by tools, so that a trim with FFmpeg's
// command line gives the frames of the rate (not a million a second). scrollshow's mode sets
// leave the display's frames off the grid; zoomshow's are all on it.
TEST_F(VideoExport, Mp4StartsFastAtTheDisplaysRate) {
  const SiteCase cases[] = {
      {"scrollshow", SCROLLSHOW, {"--keys", "1s:esc", "--video-tail", "0.5s"}},
      {"zoomshow", ZOOMSHOW, {"--keys", "0:y,0:2,0:7", "--max-time", "1.5s"}},
      {"at the constant rate", SCROLLSHOW,
       {"--keys", "1s:esc", "--video-tail", "0.5s", "--video-rate", "constant"}},
  };
  for (const SiteCase& site : cases) {
    SCOPED_TRACE(site.name);
    std::vector<std::string> options = site.options;
    options.insert(options.end(), {"--video", file("show.mp4"), "--video-height", "240"});
    const RunResult result = run(site.executable, options, dir);
    ASSERT_TRUE(result.status == 0 || result.status == 3) << result.err;
    if (result.status == 0) {
      EXPECT_EQ(result.err, "");  // FFmpeg warns of nothing
    }

    const Mp4Boxes boxes = read_boxes(file("show.mp4"));
    const auto index = std::find(boxes.top.begin(), boxes.top.end(), "moov") - boxes.top.begin();
    const auto media = std::find(boxes.top.begin(), boxes.top.end(), "mdat") - boxes.top.begin();
    ASSERT_LT(media, static_cast<ptrdiff_t>(boxes.top.size()));
    EXPECT_LT(index, media) << "the index after the media data";
    EXPECT_FALSE(boxes.edit_list);

    const Decoded video = decode(file("show.mp4"), false);
    EXPECT_EQ(av_cmp_q(video.real_frame_rate, AVRational{125875, 1796}), 0)
        << video.real_frame_rate.num << "/" << video.real_frame_rate.den;
    EXPECT_EQ(video.video_start_s, 0.0);
    EXPECT_EQ(video.audio_start_s, 0.0);
    ASSERT_FALSE(video.frame_times_s.empty());
    EXPECT_EQ(video.frame_times_s.front(), 0.0);

    const std::string trim = "ffmpeg -nostdin -v error -y -i '" + file("show.mp4") +
                             "' -t 0.5 '" + file("trim.mp4") + "' 2>'" + file("ffmpeg.txt") + "'";
    ASSERT_EQ(std::system(trim.c_str()), 0);
    const Decoded trimmed = decode(file("trim.mp4"), false);
    EXPECT_NEAR(static_cast<double>(trimmed.frame_times_s.size()), 0.5 / kFramePeriodS, 1.5);
  }
}

// A signal while the video holds the end screen interrupts the run as one before the end does:
// status 130, the line, and a complete file up to that time. The signal is sent once the file
// has grown to twice the whole export of the show without a tail.
TEST_F(VideoExport, SignalInTheTailInterrupts) {
  const std::vector<std::string> show = {"--keys", "1s:esc", "--video-height", "100"};
  std::vector<std::string> untailed = show;
  untailed.insert(untailed.end(), {"--video", file("untailed.mkv"), "--video-tail", "0"});
  ASSERT_EQ(run(SCROLLSHOW, untailed, dir).status, 0);
  const double program_s = decode(file("untailed.mkv"), false).duration_s;
  const auto untailed_size = fs::file_size(file("untailed.mkv"));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err = ::open(file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, STDERR_FILENO);
    const std::string video = file("tail.mkv");
    std::vector<const char*> argv = {SCROLLSHOW, "--headless", "--text-dump=none"};
    for (const std::string& argument : show) argv.push_back(argument.c_str());
    for (const char* argument : {"--video", video.c_str(), "--video-tail", "1000s"}) {
      argv.push_back(argument);
    }
    argv.push_back(nullptr);
    ::execv(SCROLLSHOW, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  // Waits on the file, not on a clock: the run ends by the signal or not at all.
  std::error_code error;
  while (fs::file_size(file("tail.mkv.tmp"), error) < 2 * untailed_size || error) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) FAIL() << "the run ended by itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);

  std::ifstream err_file(file("stderr.txt"));
  const std::string err(std::istreambuf_iterator<char>(err_file), {});
  // "scrollshow: interrupted by SIGINT at 23.417 s"
  const std::string start = "scrollshow: interrupted by SIGINT at ";
  ASSERT_TRUE(err.starts_with(start) && err.ends_with(" s\n")) << err;
  const double stopped_s = std::stod(err.substr(start.size()));
  EXPECT_GT(stopped_s, program_s + 1);
  EXPECT_FALSE(fs::exists(file("tail.mkv.tmp")));
  const Decoded video = decode(file("tail.mkv"), false);
  EXPECT_NEAR(video.duration_s, stopped_s, 2 * kFramePeriodS);
  EXPECT_NEAR(static_cast<double>(video.sample_count) / kAudioRate, stopped_s, 2 * kFramePeriodS);
}

struct FailureCase {
  const char* name;
  std::string video;
  std::string limits;
  int status;
  std::string line;  // the failure's line
  bool during_run;   // which then stops the run, told in a line before it
  std::string executable = SCROLLSHOW;
};

// Each failure is told in one line (after the line that the run stopped, for one during the
// run); nothing is left under the file's name or its temporary name.
TEST_F(VideoExport, FailuresAreOneLineAndLeaveNoFile) {
  const FailureCase cases[] = {
      {"unknown extension", file("show.avi"), "", 2,
       "scrollshow: cannot write " + file("show.avi") +
           ": unknown video format (use .mp4, .webm or .mkv)\n",
       false},
      {"missing directory", file("missing/show.mp4"), "", 2,
       "scrollshow: cannot create " + file("missing/show.mp4") +
           ": No such file or directory\n",
       false},
      {"a directory under the name", file("taken.mkv"), "", 2,
       "scrollshow: cannot create " + file("taken.mkv") + ": Is a directory\n", false},
      {"the disk full during the run", file("show.mkv"), "trap '' XFSZ; ulimit -f 16;", 6,
       "scrollshow: cannot write " + file("show.mkv") + ": File too large\n", true},
      // The executable copied to a directory without the video module beside it.
      {"the video module missing", file("alone.mkv"), "", 2,
       "scrollshow: cannot write " + file("alone.mkv") +
           ": the video module dosshows-video.so is not installed\n",
       false, file("bin/scrollshow")},
      // ... or beside a file under the module's name that is no library.
      {"the video module broken", file("broken.mkv"), "", 2,
       "scrollshow: cannot write " + file("broken.mkv") + ": the video module cannot be loaded (" +
           file("broken/dosshows-video.so") + ": file too short)\n",
       false, file("broken/scrollshow")},
  };
  fs::create_directory(file("taken.mkv"));
  fs::create_directory(file("bin"));
  fs::copy_file(SCROLLSHOW, file("bin/scrollshow"));
  fs::create_directory(file("broken"));
  fs::copy_file(SCROLLSHOW, file("broken/scrollshow"));
  std::ofstream(file("broken/dosshows-video.so")) << "not a library\n";
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    const RunResult result =
        run(failure.executable,
            {"--keys", "3s:esc", "--video", failure.video, "--video-height", "480"}, dir,
            failure.limits);
    EXPECT_EQ(result.status, failure.status);
    std::string line = result.err;
    if (failure.during_run) {
      // "scrollshow: stopped at 0.508 s: an output could not be written"
      const size_t stop_end = result.err.find('\n') + 1;
      const std::string stop = result.err.substr(0, stop_end);
      EXPECT_TRUE(stop.starts_with("scrollshow: stopped at ") &&
                  stop.ends_with(" s: an output could not be written\n"))
          << result.err;
      line = result.err.substr(stop_end);
    }
    EXPECT_EQ(line, failure.line);
    EXPECT_EQ(fs::exists(failure.video), failure.video == file("taken.mkv"));
    EXPECT_FALSE(fs::exists(failure.video + ".tmp"));
  }
}

// The show executables load FFmpeg only with --video, from the module: linked to them, its
// libraries made every start slow.
TEST(VideoModule, ShowExecutablesDoNotLinkFfmpeg) {
  for (const char* executable : {SCROLLSHOW, ZOOMSHOW}) {
    SCOPED_TRACE(executable);
    const std::string command = std::string("readelf -d '") + executable + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string needed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      if (std::strstr(line, "(NEEDED)") != nullptr) needed += line;
    }
    ASSERT_EQ(::pclose(pipe), 0);
    // The listing was read: the C library is always there.
    EXPECT_NE(needed.find("[libc.so"), std::string::npos) << needed;
    for (const char* library : {"libavformat", "libavcodec", "libavutil", "libswscale"}) {
      EXPECT_EQ(needed.find(library), std::string::npos) << needed;
    }
  }
}

}  // namespace
