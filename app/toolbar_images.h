// Resource ids of the toolbar pictures: PNGs with an alpha channel, embedded in the
// program (app/toolbar_images.rc). Plain defines, so the resource script can read them.
#pragma once

#define TOOLBAR_IMAGE_BACK 201
#define TOOLBAR_IMAGE_FORWARD 202
#define TOOLBAR_IMAGE_HOME 203
#define TOOLBAR_IMAGE_REFRESH 204
#define TOOLBAR_IMAGE_GO 205
#define TOOLBAR_IMAGE_RETURN_ARROW 206
#define TOOLBAR_IMAGE_FAVORITES 207
#define TOOLBAR_IMAGE_BLACKLIST 208
#define TOOLBAR_IMAGE_ABOUT 209
