# A device that drops and comes back under every page with a device tree, against devsim on a real X
# server: the playback page's ticks come back with the device, and no tree, tick or drag is left
# naming an item that the drop deleted.
zorvik_add_test(tst_device_drop_pages LIBS zorvik_mainwindow devsim_testsupport devsim_core
  DEPENDS Zorvik devsim QuenSDK PlayApi zorvik_runtree XVFB TIMEOUT 400 ENV ZORVIK_AUDIO=null)
