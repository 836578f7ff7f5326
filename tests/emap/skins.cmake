# The e-map's screens on a real X server in both skins, screenshotted and checked by their pixels.
zorvik_add_test(tst_emap_skins SOURCES tst_emap_skins.cpp EmapFixture.h LIBS zorvik_emap DEPENDS zorvik_runtree XVFB)
