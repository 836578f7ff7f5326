# The live pop-up on a real X server in both skins: it leaves the screen with its viewer and its page,
# and says why nothing plays (no preview right, an offline device); screenshots checked by pixels.
zorvik_add_test(tst_emap_popup SOURCES tst_emap_popup.cpp EmapFixture.h LIBS zorvik_emap DEPENDS zorvik_runtree XVFB)
