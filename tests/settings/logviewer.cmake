# The log viewer's rules without widgets: XML names and texts, the export document read back, failed
# writes, column widths, refused searches.
zorvik_add_test(tst_logexport LIBS zorvik_settings)
# The log viewer page offscreen against a ProcessInfo.db of 1,000,000 alarm rows made once per run:
# searches, paging, messages, deleted devices, the device filter, the export read back.
zorvik_add_test(tst_logviewer LIBS zorvik_settings Qt6::Sql DEPENDS zorvik_runtree TIMEOUT 300)
# The page as a person sees it, in both skins on a real X server: rows, the pager, the export's file
# chooser.
zorvik_add_test(tst_logviewer_skins LIBS zorvik_settings Qt6::Sql DEPENDS zorvik_runtree XVFB TIMEOUT 120)
