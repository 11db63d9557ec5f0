// Existence tests: whether a URL answers (a HEAD request) or a local file is
// there, and the MIME type the last test saw.
#pragma once
#include <cstdint>

#include "lib/store.h"

struct Crud;


// Starts a HEAD request of the URL; its answer goes to the shared answers.
Crud* LoadExistsStart(const char* url);
// The test's completion: a redirect starts a test of its target, which the
// wait then follows; any other reply sets the answers (a status from 200 to
// 399 exists) and the type (at most 39 characters).
int LoadExistsDone(void* urlCopy, StoreId reply);
// Starts a test and waits for its answer while the kit's events flow; 0
// when *cancel is found set (the request is aborted), and outside the
// waits' reach (inside a pass over the task tree).
int16_t LoadWaitURLExists(const char* url, int16_t* cancel);
// A URL by its test, a local path by whether the file is there.
bool LoadURLExists(const char* urlOrPath);
// The type of the last test's reply.
const char* LoadExistsType();
