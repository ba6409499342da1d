# ClipBench: decoding a 1080p clip through the clip inputs beside the ffmpeg command.
if(TARGET ClipBench)
  target_link_libraries(ClipBench PRIVATE media testsupport)
endif()
