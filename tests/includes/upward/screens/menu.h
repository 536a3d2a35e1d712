// A screen, included from below.
#pragma once
