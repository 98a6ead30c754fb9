#pragma once
// The CUPS library, loaded the first time printing needs it (the program runs on machines
// without it): the few functions of its stable C interface that raw printer data and the
// printers' resolutions use. A function the library lacks, or every function when there
// is no library, is null.
namespace ui {

struct CupsOption {
    char* name;
    char* value;
};

// A print queue as the library describes it (cups_dest_t).
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    CupsOption* options;
};

struct CupsLibrary {
    int (*printFile)(const char* printer, const char* file, const char* title, int numOptions,
                     CupsOption* options) = nullptr;
    const char* (*lastErrorString)() = nullptr;
    int (*getDests)(CupsDest** dests) = nullptr;
    void (*freeDests)(int numDests, CupsDest* dests) = nullptr;
    CupsDest* (*getDest)(const char* name, const char* instance, int numDests, CupsDest* dests) = nullptr;
    // The queue's IPP description and one of its default attributes (opaque here).
    void* (*copyDestInfo)(void* http, CupsDest* dest) = nullptr;
    void (*freeDestInfo)(void* info) = nullptr;
    void* (*findDestDefault)(void* http, CupsDest* dest, void* info, const char* option) = nullptr;
    // An IPP resolution value: x, and through the pointers y and the units (3 dots per
    // inch, 4 dots per centimetre).
    int (*ippGetResolution)(void* attribute, int element, int* y, int* units) = nullptr;
};

const CupsLibrary& cupsLibrary();

}  // namespace ui
