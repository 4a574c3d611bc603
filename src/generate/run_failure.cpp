/*
 * Turns a held exception into a sentence by rethrowing it and catching by type. The pointer must
 * not be null, and bad_alloc must be caught before its base class exception.
 */
#include "generate/run_failure.h"

#include <new>

std::string DescribeInternalFailure(const std::exception_ptr& pFailure) {
    std::string strWhy;
    try {
        std::rethrow_exception(pFailure);
    } catch (const std::bad_alloc&) {
        strWhy = "it ran out of memory";
    } catch (const std::exception& failure) {
        strWhy = std::string("of an internal failure: ") + failure.what();
    } catch (...) {
        strWhy = "of an internal failure";
    }
    return "The run stopped because " + strWhy +
           ".\nIts output file has been left as it was (frames made before stay).";
}
