# The viewer dialog and the editor page with its add-picture dialog, offscreen: the tree, alarms from
# another thread, deleted devices, building and saving a map, the viewer's reload, Clear, Restore,
# removing a picture, failed saves and damaged files said and kept.
zorvik_add_test(tst_emap_pages SOURCES tst_emap_pages.cpp EmapFixture.h LIBS zorvik_emap DEPENDS zorvik_runtree)
