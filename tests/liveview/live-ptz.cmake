# The PTZ panel, the cruise editor and the picture adjustment dialog: their rules and wiring against the
# logic layer's fakes (offscreen), the panel's commands end to end against devsim, and the look of
# all three in both skins on a real X server.
foreach(t ptzpanel cruiseeditor imageadjust)
  zorvik_add_test(tst_${t} SOURCES tst_${t}.cpp PtzFakes.h LIBS zorvik_liveview)
endforeach()
zorvik_add_test(tst_ptz_devsim SOURCES tst_ptz_devsim.cpp PtzFakes.h
  LIBS zorvik_liveview devsim_testsupport Qt6::Network DEPENDS QuenSDK PlayApi zorvik_runtree TIMEOUT 180
  ENV ZORVIK_AUDIO=null)
zorvik_add_test(tst_ptz_skins SOURCES tst_ptz_skins.cpp PtzFakes.h LIBS zorvik_liveview DEPENDS zorvik_runtree XVFB)
