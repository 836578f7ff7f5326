# The event list page offscreen: its rows from the context's event pool over a scratch data folder with
# devices, the freeze, handling, totals, the header box and the pager, in English.
zorvik_add_test(tst_eventpage SOURCES tst_eventpage.cpp EventPageFixture.h LIBS zorvik_alarms zorvik_users
  DEPENDS zorvik_runtree)
# The page as a person sees it, in both skins on a real X server, with handled and unhandled rows: the
# skin's page colour, the tool bar whole and apart, the header's check box and the done buttons drawn.
zorvik_add_test(tst_eventpage_skins SOURCES tst_eventpage_skins.cpp EventPageFixture.h LIBS zorvik_alarms
  DEPENDS zorvik_runtree XVFB TIMEOUT 120)
