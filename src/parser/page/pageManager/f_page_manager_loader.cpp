/*
 * Keeps the given page loader as a plain pointer, without checking it.
 */
#include "parser/page/pageManager/f_page_manager_loader.h"

FPageManagerLoader::FPageManagerLoader(FPageLoader* loader) : pageLoader(loader) {}
