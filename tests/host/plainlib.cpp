// A shared library that is not the module: no init, getVersion or
// companyHeyan, and nothing of kv_base inside.
extern "C" int kv_plain_answer()
{
    return 42;
}
