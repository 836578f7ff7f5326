# The PTZ panel, the cruise editor and the picture adjustment dialog: their rules and wiring against a
# recording main frame (offscreen), the panel's commands end to end against devsim, and the look of
# all three in both skins on a real X server.
foreach(t ptzpanel cruiseeditor imageadjust)
  zorvik_add_test(tst_${t} SOURCES tst_${t}.cpp PtzFakes.h LIBS zorvik_liveview)
endforeach()
