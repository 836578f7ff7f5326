# The alarm linkage page: the target table's rules without widgets, and the page offscreen over a
# scratch data folder (working copy, type lists, marks, the Link Video tab, the file a save writes,
# a failed write and a damaged alarmlink.xml that is kept).
zorvik_add_test(tst_eventcfg_targets LIBS zorvik_alarms)
zorvik_add_test(tst_eventcfg_page SOURCES tst_eventcfg_page.cpp EventCfgFixture.h LIBS zorvik_alarms
  DEPENDS zorvik_runtree)
# The page as a person sees it, in both skins on a real X server: a channel chosen, the three tabs.
zorvik_add_test(tst_eventcfg_skins SOURCES tst_eventcfg_skins.cpp EventCfgFixture.h LIBS zorvik_alarms
  DEPENDS zorvik_runtree XVFB TIMEOUT 120)
# Link-video targets added by real drags under Xvfb (xdotool moves the pointer): a camera of the live
# view's tree and one of the page's own tree dropped on preview panes; the source being edited and its
# unsaved edits stay, and another source asks first.
zorvik_add_test(tst_eventcfg_drags SOURCES tst_eventcfg_drags.cpp EventCfgFixture.h
  LIBS zorvik_alarms zorvik_liveview DEPENDS zorvik_runtree XVFB TIMEOUT 120)
