// A scores header, included from below.
#pragma once
