#pragma once
// A record of the text keys the program looks up at run time, for the check that every key used has
// its English and Chinese texts (a source scan misses keys chosen at run time). Off unless the
// environment variable ZORVIK_TEXT_KEY_RECORD names a folder, as the tests' environment does: then
// each process appends every key it looks up, once, to "<folder>/<program>-<pid>.keys", a key a line
// (a line break inside a key is written as "\n"). The language module (CInitLanguage::Translate) and
// the video-window library (LangText) call it for each lookup.
//
// Threads: any; the keys seen are kept under a lock. Off, a call costs one check of a flag.
#include <QString>

void RecordTextKey(const QString& key);
