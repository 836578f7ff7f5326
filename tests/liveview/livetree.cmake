# The device and organisation tree of the live page: contents, icons, opening channels, moves.
# Its fleet of 4000 devices logging out is CPU work that a loaded machine stretches many times over:
# each device's channels leave the tree one row removal at a time, and Qt walks every expanded item
# on each removal.
zorvik_add_test(tst_livetree SOURCES tst_livetree.cpp TreeFakes.h LIBS zorvik_liveview DEPENDS zorvik_runtree
  TIMEOUT 360)
# The tree as the operator sees it, in both skins, on a real X server, and a device moved by a real drag.
zorvik_add_test(tst_livetree_skins LIBS zorvik_liveview DEPENDS zorvik_runtree XVFB)
