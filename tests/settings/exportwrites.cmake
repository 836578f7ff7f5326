# The three exports (device list, log, configuration backup) write where their guard judged: a link or a
# folder link swapped in between the check and the write by another thread replaces no store.
zorvik_add_test(tst_export_writes LIBS zorvik_settings zorvik_devices TIMEOUT 120)
