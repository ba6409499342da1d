# FtpBench: net::Ftp beside libcurl against a vsftpd started by the benchmark.
if(TARGET FtpBench)
  target_link_libraries(FtpBench PRIVATE net testsupport PkgConfig::CURL)
endif()
