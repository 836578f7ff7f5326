// A module with thread_local data of 80 bytes, loaded with dlopen by tst_tsan_tls_block: each thread's
// block of it is allocated with malloc(80) at the thread's first touch (glibc's dynamic TLS).
thread_local char g_block[80];

extern "C" __attribute__((visibility("default"))) char* TouchBlock()
{
    g_block[0] = 1;
    return g_block;
}
