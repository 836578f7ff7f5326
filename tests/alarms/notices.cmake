# The alarm pages' path from the logic layer: device alarms and log records reaching a page through
# the alarm service's typed signals, with the page's own route and fake; the typed payloads.
zorvik_add_test(tst_alarm_notices LIBS zorvik_mainwindow)
zorvik_add_test(tst_msg_payloads LIBS zorvik_types)
