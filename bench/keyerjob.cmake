# KeyerJobBench: listing parse per entry, a 100,000-entry folder read from the simulated
# keyer, and a 256 MB upload through the upload job beside the bare FTP client (vsftpd).
if(TARGET KeyerJobBench)
  target_link_libraries(KeyerJobBench PRIVATE keyer_comms testsupport)
endif()
