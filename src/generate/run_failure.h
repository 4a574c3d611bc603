// The text of the box of a run that an exception ended (no memory left, an
// internal failure), never std::terminate.
#pragma once

#include <exception>
#include <string>

std::string DescribeInternalFailure(const std::exception_ptr& pFailure);
