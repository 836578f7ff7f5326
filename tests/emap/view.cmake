# The map scene and hot spots, the map view with its thumbnail and live pop-up, offscreen: hot spots
# from the file, labels, drops and refusals, moves and removals, blinking and alarm switching, the
# zoom arithmetic and panning, the thumbnail's geometry, the pop-up's open and close messages.
zorvik_add_test(tst_emap_view SOURCES tst_emap_view.cpp EmapFixture.h LIBS zorvik_emap DEPENDS zorvik_runtree)
