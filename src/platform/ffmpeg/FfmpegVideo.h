// FfmpegVideo.h: the video decoder behind platform/video.h, on FFmpeg (FfmpegVideo.cpp says how it
// decodes). A program installs it once at start-up, before clips open.
// Thread rule: InstallFfmpegVideo on the main thread; see FfmpegVideo.cpp for the decoder.
#pragma once

#include <memory>
#include <string>

#include "platform/video.h"

namespace Quillmoth {

// Opens a clip with FFmpeg; none, with `error` saying why, when it cannot be played.
std::unique_ptr<VideoSource> OpenFfmpegVideoSource(const VideoClip& clip, std::string& error);
// Makes OpenFfmpegVideoSource the decoder of OpenVideoSource.
void InstallFfmpegVideo();

}  // namespace Quillmoth
