// The module's imports: each hands on to the page (Module.page, set by web/page/show.js).
mergeInto(LibraryManager.library, {
  web_frame: function(number, width, height, rgb) {
    Module.page.frame(number, width, height, HEAPU8.subarray(rgb, rgb + width * height * 4));
  },
  web_audio: function(
      samples, count) { Module.page.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); },
  web_now_ms: function() { return performance.now(); },
  web_audio_queued_ms: function() { return Module.page.audioQueuedMs(); },
  web_wait: function(deadlineMs) {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.wait(deadlineMs, wakeUp); });
  },
  web_ended: function(
      outcome, exitCode, message,
      endMs) { Module.page.ended(outcome, exitCode, UTF8ToString(message), endMs); },
  web_video_frame: function(startUs, width, height, planes) {
    return Module.page.videoFrame(startUs, width, height,
                                  HEAPU8.subarray(planes, planes + width * height * 3 / 2));
  },
  web_failed: function(message) { Module.page.failed(UTF8ToString(message)); },
});
