// The source the shared test header is precompiled with; it holds nothing of its own.
