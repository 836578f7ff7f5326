/*
 * QApplication is built first, then m_instance, which takes the instance lock at once.
 */
#include "CMyApplication.h"

CMyApplication::CMyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

CMyApplication::~CMyApplication() = default;
