# The device and organisation tree of the live page: contents, icons, opening channels, moves.
zorvik_add_test(tst_livetree SOURCES tst_livetree.cpp TreeFakes.h LIBS zorvik_liveview DEPENDS zorvik_runtree)
# The tree as the operator sees it, in both skins, on a real X server, and a device moved by a real drag.
zorvik_add_test(tst_livetree_skins LIBS zorvik_liveview DEPENDS zorvik_runtree XVFB)
