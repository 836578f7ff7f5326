# maps/map.info: load, mends, damaged and hostile files kept, the save's element and attribute order,
# the picture ids, the hot-spot keys and the picture copy into the maps folder; a fuzz target for the
# file.
zorvik_add_test(tst_emap_file SOURCES tst_emap_file.cpp LIBS zorvik_emap)
zorvik_add_fuzzer(fuzz_mapinfo SOURCES fuzz_mapinfo.cpp LIBS zorvik_emap
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus_mapinfo)
