# Frame packing of the logo formats, beside libswscale's conversion.
if(TARGET VlgBench)
  target_link_libraries(VlgBench PRIVATE vlg)
  if(TARGET PkgConfig::LIBAV)
    target_link_libraries(VlgBench PRIVATE PkgConfig::LIBAV)
    target_compile_definitions(VlgBench PRIVATE VLG_BENCH_SWSCALE=1)
  endif()
endif()
