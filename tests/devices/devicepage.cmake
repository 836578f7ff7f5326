# The device list page over a scratch data folder, and its DeviceList files (reader and writer, and a
# fuzz target for the files).
zorvik_add_test(tst_devicelistfile LIBS zorvik_devices)
# Its device family's display name is a made-up text looked up on purpose: not part of the record of keys used.
zorvik_add_test(tst_devicespage SOURCES tst_devicespage.cpp DevicesFixture.h LIBS zorvik_devices zorvik_mainwindow
  DEPENDS zorvik_runtree ENV ZORVIK_TEXT_KEY_RECORD=)
zorvik_add_fuzzer(fuzz_devicelist SOURCES fuzz_devicelist.cpp LIBS testlib zorvik_devices
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_devicelist)
# The page and its file dialogs as a person sees them, in both skins on a real X server, one device
# logged in to devsim.
zorvik_add_test(tst_devicespage_skins SOURCES tst_devicespage_skins.cpp DevicesFixture.h
  LIBS zorvik_devices zorvik_mainwindow devsim_testsupport Qt6::Network
  DEPENDS QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 180 ENV ZORVIK_AUDIO=null)
