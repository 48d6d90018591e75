/*
 * Lists every library function gfx calls, grouped by the accessor that binds it, and turns each
 * list into a struct of function pointers whose types come from the library headers. A call such
 * as cairo_paint(cr) in a gfx source expands, through the defines at the end, into a call through
 * drawingFunctions().fn_cairo_paint. The first call of a group's accessor opens its libraries and
 * binds the whole struct; later calls return the struct already filled. The order matters: the
 * headers come first so their prototypes are declared under the real names, then the pointer
 * structs so decltype(&::function) still sees those names, and the redirecting defines come last.
 */
#pragma once
// The drawing, font and image libraries, opened when gfx first needs them rather than at every
// program's start: a program that reads a book reaches its first byte before Cairo, Pango,
// fontconfig and GLib are mapped, and one that never decodes a JPEG or stb image never maps
// those codecs. The library headers are read here, before the names below are redirected: every
// source of gfx includes this file first. A name missing from these lists is a link error of
// the reading tools (gfx links none of the libraries), never a silent direct call.
#include <cstdio>  // jpeglib.h needs FILE

#include <cairo.h>
#include <fontconfig/fontconfig.h>
// after fontconfig.h
#include <fontconfig/fcfreetype.h>
#include <jpeglib.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <stb/stb_image.h>

// X(library, function) for each group; a group's libraries open together on its first call.
// fontconfig is a group of its own: its configuration can be read on one thread while another
// loads the rest.

#define GFX_FONTCONFIG_FUNCTIONS(X)             \
  X(Fontconfig, FcConfigAppFontAddFile)         \
  X(Fontconfig, FcConfigAppFontClear)           \
  X(Fontconfig, FcConfigCreate)                 \
  X(Fontconfig, FcConfigDestroy)                \
  X(Fontconfig, FcConfigGetFonts)               \
  X(Fontconfig, FcConfigParseAndLoadFromMemory) \
  X(Fontconfig, FcConfigReference)              \
  X(Fontconfig, FcFontSetCreate)                \
  X(Fontconfig, FcFontSetDestroy)               \
  X(Fontconfig, FcFreeTypeQueryAll)             \
  X(Fontconfig, FcInit)                         \
  X(Fontconfig, FcPatternGetInteger)            \
  X(Fontconfig, FcPatternGetString)             \
  X(Fontconfig, FcWeightToOpenType)

// This one accessor covers Cairo, GLib, GObject, Pango, PangoCairo and PangoFt2, so the first
// drawing or text call opens all six. The library named in each entry must be the one that exports
// the symbol: in drawingFunctions a failed bind ends the program through missing(), instead of
// leaving a null pointer behind. Adding a function takes an entry here and a matching define at
// the end of the file.
#define GFX_DRAWING_FUNCTIONS(X)                       \
  X(Cairo, cairo_clip)                                 \
  X(Cairo, cairo_clip_extents)                         \
  X(Cairo, cairo_close_path)                           \
  X(Cairo, cairo_create)                               \
  X(Cairo, cairo_curve_to)                             \
  X(Cairo, cairo_destroy)                              \
  X(Cairo, cairo_fill)                                 \
  X(Cairo, cairo_fill_preserve)                        \
  X(Cairo, cairo_font_options_create)                  \
  X(Cairo, cairo_font_options_set_antialias)           \
  X(Cairo, cairo_font_options_set_hint_metrics)        \
  X(Cairo, cairo_font_options_set_hint_style)          \
  X(Cairo, cairo_format_stride_for_width)              \
  X(Cairo, cairo_get_line_width)                       \
  X(Cairo, cairo_get_matrix)                           \
  X(Cairo, cairo_identity_matrix)                      \
  X(Cairo, cairo_image_surface_create)                 \
  X(Cairo, cairo_image_surface_create_for_data)        \
  X(Cairo, cairo_image_surface_create_from_png_stream) \
  X(Cairo, cairo_image_surface_get_data)               \
  X(Cairo, cairo_image_surface_get_format)             \
  X(Cairo, cairo_image_surface_get_height)             \
  X(Cairo, cairo_image_surface_get_stride)             \
  X(Cairo, cairo_image_surface_get_width)              \
  X(Cairo, cairo_line_to)                              \
  X(Cairo, cairo_mask_surface)                         \
  X(Cairo, cairo_matrix_init)                          \
  X(Cairo, cairo_matrix_init_scale)                    \
  X(Cairo, cairo_matrix_translate)                     \
  X(Cairo, cairo_move_to)                              \
  X(Cairo, cairo_new_path)                             \
  X(Cairo, cairo_paint)                                \
  X(Cairo, cairo_paint_with_alpha)                     \
  X(Cairo, cairo_pattern_create_for_surface)           \
  X(Cairo, cairo_pattern_destroy)                      \
  X(Cairo, cairo_pattern_set_extend)                   \
  X(Cairo, cairo_pattern_set_filter)                   \
  X(Cairo, cairo_pattern_set_matrix)                   \
  X(Cairo, cairo_pop_group_to_source)                  \
  X(Cairo, cairo_push_group)                           \
  X(Cairo, cairo_rectangle)                            \
  X(Cairo, cairo_restore)                              \
  X(Cairo, cairo_rotate)                               \
  X(Cairo, cairo_save)                                 \
  X(Cairo, cairo_scale)                                \
  X(Cairo, cairo_set_antialias)                        \
  X(Cairo, cairo_set_dash)                             \
  X(Cairo, cairo_set_fill_rule)                        \
  X(Cairo, cairo_set_font_options)                     \
  X(Cairo, cairo_set_line_cap)                         \
  X(Cairo, cairo_set_line_join)                        \
  X(Cairo, cairo_set_line_width)                       \
  X(Cairo, cairo_set_matrix)                           \
  X(Cairo, cairo_set_miter_limit)                      \
  X(Cairo, cairo_set_operator)                         \
  X(Cairo, cairo_set_source)                           \
  X(Cairo, cairo_set_source_rgba)                      \
  X(Cairo, cairo_set_source_surface)                   \
  X(Cairo, cairo_stroke)                               \
  X(Cairo, cairo_surface_destroy)                      \
  X(Cairo, cairo_surface_finish)                       \
  X(Cairo, cairo_surface_flush)                        \
  X(Cairo, cairo_surface_mark_dirty)                   \
  X(Cairo, cairo_surface_reference)                    \
  X(Cairo, cairo_surface_set_user_data)                \
  X(Cairo, cairo_surface_status)                       \
  X(Cairo, cairo_surface_write_to_png_stream)          \
  X(Cairo, cairo_transform)                            \
  X(Cairo, cairo_translate)                            \
  X(Glib, g_free)                                      \
  X(Glib, g_list_free)                                 \
  X(Gobject, g_object_ref)                             \
  X(Gobject, g_object_unref)                           \
  X(Gobject, g_type_check_instance_cast)               \
  X(Glib, g_utf8_validate)                             \
  X(Pango, pango_attr_font_desc_new)                   \
  X(Pango, pango_attr_font_features_new)               \
  X(Pango, pango_attr_letter_spacing_new)              \
  X(Pango, pango_attr_list_insert)                     \
  X(Pango, pango_attr_list_new)                        \
  X(Pango, pango_attr_list_unref)                      \
  X(PangoCairo, pango_cairo_context_set_font_options)  \
  X(PangoCairo, pango_cairo_context_set_resolution)    \
  X(PangoCairo, pango_cairo_font_map_new)              \
  X(PangoCairo, pango_cairo_glyph_string_path)         \
  X(PangoCairo, pango_cairo_layout_path)               \
  X(PangoCairo, pango_cairo_show_glyph_string)         \
  X(PangoCairo, pango_cairo_show_layout)               \
  X(Pango, pango_context_set_base_dir)                 \
  X(Pango, pango_context_set_language)                 \
  X(Pango, pango_context_set_round_glyph_positions)    \
  X(PangoFt2, pango_fc_font_map_config_changed)        \
  X(PangoFt2, pango_fc_font_map_get_type)              \
  X(PangoFt2, pango_fc_font_map_set_config)            \
  X(Pango, pango_font_description_free)                \
  X(Pango, pango_font_description_new)                 \
  X(Pango, pango_font_description_set_absolute_size)   \
  X(Pango, pango_font_description_set_family)          \
  X(Pango, pango_font_description_set_style)           \
  X(Pango, pango_font_description_set_weight)          \
  X(Pango, pango_font_family_get_name)                 \
  X(Pango, pango_font_get_type)                        \
  X(Pango, pango_font_map_create_context)              \
  X(Pango, pango_font_map_list_families)               \
  X(Pango, pango_glyph_string_copy)                    \
  X(Pango, pango_glyph_string_extents)                 \
  X(Pango, pango_glyph_string_free)                    \
  X(Pango, pango_glyph_string_get_width)               \
  X(Pango, pango_glyph_string_new)                     \
  X(Pango, pango_item_free)                            \
  X(Pango, pango_itemize)                              \
  X(Pango, pango_language_from_string)                 \
  X(Pango, pango_layout_get_baseline)                  \
  X(Pango, pango_layout_get_extents)                   \
  X(Pango, pango_layout_get_iter)                      \
  X(Pango, pango_layout_get_line_count)                \
  X(Pango, pango_layout_get_line_readonly)             \
  X(Pango, pango_layout_iter_free)                     \
  X(Pango, pango_layout_iter_get_line_extents)         \
  X(Pango, pango_layout_iter_get_line_readonly)        \
  X(Pango, pango_layout_iter_next_line)                \
  X(Pango, pango_layout_line_get_extents)              \
  X(Pango, pango_layout_new)                           \
  X(Pango, pango_layout_set_alignment)                 \
  X(Pango, pango_layout_set_attributes)                \
  X(Pango, pango_layout_set_ellipsize)                 \
  X(Pango, pango_layout_set_font_description)          \
  X(Pango, pango_layout_set_height)                    \
  X(Pango, pango_layout_set_justify)                   \
  X(Pango, pango_layout_set_spacing)                   \
  X(Pango, pango_layout_set_text)                      \
  X(Pango, pango_layout_set_width)                     \
  X(Pango, pango_layout_set_wrap)                      \
  X(Pango, pango_shape_item)                           \
  X(Pango, pango_shape_with_flags)

// Only libjpeg's compressing calls are listed, from creating a compress struct to writing
// scanlines into a memory destination. This group is bound on the first of these calls, so a
// program that never encodes JPEG never opens the library.
#define GFX_JPEG_FUNCTIONS(X)    \
  X(Jpeg, jpeg_CreateCompress)   \
  X(Jpeg, jpeg_destroy_compress) \
  X(Jpeg, jpeg_finish_compress)  \
  X(Jpeg, jpeg_mem_dest)         \
  X(Jpeg, jpeg_set_defaults)     \
  X(Jpeg, jpeg_set_quality)      \
  X(Jpeg, jpeg_start_compress)   \
  X(Jpeg, jpeg_std_error)        \
  X(Jpeg, jpeg_write_scanlines)

// stbi_load_from_memory returns pixels allocated inside the library, and they go back through
// stbi_image_free. Binding both in one group ties the free to the same loaded copy that allocated
// them.
#define GFX_STB_FUNCTIONS(X) \
  X(Stb, stbi_image_free)    \
  X(Stb, stbi_load_from_memory)

namespace gfx::detail {

// Pointers to the functions, each named after its function with "fn_" before it.
#define GFX_FUNCTION_POINTER(library, function) decltype(&::function) fn_##function = nullptr;
// Each member is declared as decltype(&::function), so the pointer has exactly the header's
// prototype. A call with wrong arguments fails to compile instead of failing at run time. Members
// stay null until their accessor binds them, and the accessor either binds every one or ends the
// program, so callers never see a null pointer.
struct FontconfigFunctions {
  GFX_FONTCONFIG_FUNCTIONS(GFX_FUNCTION_POINTER)
};
// This struct holds one pointer per entry of GFX_DRAWING_FUNCTIONS. A drawing call costs one check
// of the accessor's static plus an indirect call.
struct DrawingFunctions {
  GFX_DRAWING_FUNCTIONS(GFX_FUNCTION_POINTER)
};
// One pointer per libjpeg entry, filled together on the first JPEG call.
struct JpegFunctions {
  GFX_JPEG_FUNCTIONS(GFX_FUNCTION_POINTER)
};
// Two pointers, filled by stbFunctions together with libstb being opened.
struct StbFunctions {
  GFX_STB_FUNCTIONS(GFX_FUNCTION_POINTER)
};
#undef GFX_FUNCTION_POINTER

// Each opens its libraries on the first call (from any thread) and binds every function; a
// library or a function that cannot be found ends the program with a message, as the dynamic
// loader did when the libraries were linked.
const FontconfigFunctions& fontconfigFunctions();
// Every redirected drawing name calls this. Because the result is a function-local static, C++
// makes a second thread that arrives during the first binding wait for it, so no thread sees a
// half-filled struct.
const DrawingFunctions& drawingFunctions();
// Its defines send libjpeg names here; the drawing libraries are not opened by it.
const JpegFunctions& jpegFunctions();
// Its defines send stb names here, independent of the other groups.
const StbFunctions& stbFunctions();

}  // namespace gfx::detail

// From here on, gfx's calls go through the pointers.
#define FcConfigAppFontAddFile (::gfx::detail::fontconfigFunctions().fn_FcConfigAppFontAddFile)
// The expansion is in parentheses so the pointer is fetched before the argument list applies:
// FcConfigAppFontClear(config) becomes (fontconfigFunctions().fn_FcConfigAppFontClear)(config).
#define FcConfigAppFontClear (::gfx::detail::fontconfigFunctions().fn_FcConfigAppFontClear)
#define FcConfigCreate (::gfx::detail::fontconfigFunctions().fn_FcConfigCreate)
#define FcConfigDestroy (::gfx::detail::fontconfigFunctions().fn_FcConfigDestroy)
#define FcConfigGetFonts (::gfx::detail::fontconfigFunctions().fn_FcConfigGetFonts)
#define FcConfigParseAndLoadFromMemory (::gfx::detail::fontconfigFunctions().fn_FcConfigParseAndLoadFromMemory)
#define FcConfigReference (::gfx::detail::fontconfigFunctions().fn_FcConfigReference)
#define FcFontSetCreate (::gfx::detail::fontconfigFunctions().fn_FcFontSetCreate)
#define FcFontSetDestroy (::gfx::detail::fontconfigFunctions().fn_FcFontSetDestroy)
#define FcFreeTypeQueryAll (::gfx::detail::fontconfigFunctions().fn_FcFreeTypeQueryAll)
// FcInit and every other fontconfig name resolve only through fontconfigFunctions, so reading the
// font configuration does not trigger loading Cairo, Pango or GLib.
#define FcInit (::gfx::detail::fontconfigFunctions().fn_FcInit)
#define FcPatternGetInteger (::gfx::detail::fontconfigFunctions().fn_FcPatternGetInteger)
#define FcPatternGetString (::gfx::detail::fontconfigFunctions().fn_FcPatternGetString)
#define FcWeightToOpenType (::gfx::detail::fontconfigFunctions().fn_FcWeightToOpenType)
// From here to pango_shape_with_flags every name goes through drawingFunctions. Each define needs
// a matching entry in GFX_DRAWING_FUNCTIONS: without one the struct has no such member and the
// expansion does not compile.
#define cairo_clip (::gfx::detail::drawingFunctions().fn_cairo_clip)
#define cairo_clip_extents (::gfx::detail::drawingFunctions().fn_cairo_clip_extents)
#define cairo_close_path (::gfx::detail::drawingFunctions().fn_cairo_close_path)
#define cairo_create (::gfx::detail::drawingFunctions().fn_cairo_create)
#define cairo_curve_to (::gfx::detail::drawingFunctions().fn_cairo_curve_to)
#define cairo_destroy (::gfx::detail::drawingFunctions().fn_cairo_destroy)
#define cairo_fill (::gfx::detail::drawingFunctions().fn_cairo_fill)
#define cairo_fill_preserve (::gfx::detail::drawingFunctions().fn_cairo_fill_preserve)
#define cairo_font_options_create (::gfx::detail::drawingFunctions().fn_cairo_font_options_create)
#define cairo_font_options_set_antialias (::gfx::detail::drawingFunctions().fn_cairo_font_options_set_antialias)
#define cairo_font_options_set_hint_metrics (::gfx::detail::drawingFunctions().fn_cairo_font_options_set_hint_metrics)
#define cairo_font_options_set_hint_style (::gfx::detail::drawingFunctions().fn_cairo_font_options_set_hint_style)
// Even this stride helper, which draws nothing, goes through the drawing group, so computing a
// buffer size opens all of the drawing libraries on first use.
#define cairo_format_stride_for_width (::gfx::detail::drawingFunctions().fn_cairo_format_stride_for_width)
#define cairo_get_line_width (::gfx::detail::drawingFunctions().fn_cairo_get_line_width)
#define cairo_get_matrix (::gfx::detail::drawingFunctions().fn_cairo_get_matrix)
#define cairo_identity_matrix (::gfx::detail::drawingFunctions().fn_cairo_identity_matrix)
#define cairo_image_surface_create (::gfx::detail::drawingFunctions().fn_cairo_image_surface_create)
#define cairo_image_surface_create_for_data (::gfx::detail::drawingFunctions().fn_cairo_image_surface_create_for_data)
// This is still one define: the backslash only continues the line.
#define cairo_image_surface_create_from_png_stream \
  (::gfx::detail::drawingFunctions().fn_cairo_image_surface_create_from_png_stream)
#define cairo_image_surface_get_data (::gfx::detail::drawingFunctions().fn_cairo_image_surface_get_data)
#define cairo_image_surface_get_format (::gfx::detail::drawingFunctions().fn_cairo_image_surface_get_format)
#define cairo_image_surface_get_height (::gfx::detail::drawingFunctions().fn_cairo_image_surface_get_height)
#define cairo_image_surface_get_stride (::gfx::detail::drawingFunctions().fn_cairo_image_surface_get_stride)
#define cairo_image_surface_get_width (::gfx::detail::drawingFunctions().fn_cairo_image_surface_get_width)
#define cairo_line_to (::gfx::detail::drawingFunctions().fn_cairo_line_to)
#define cairo_mask_surface (::gfx::detail::drawingFunctions().fn_cairo_mask_surface)
#define cairo_matrix_init (::gfx::detail::drawingFunctions().fn_cairo_matrix_init)
#define cairo_matrix_init_scale (::gfx::detail::drawingFunctions().fn_cairo_matrix_init_scale)
#define cairo_matrix_translate (::gfx::detail::drawingFunctions().fn_cairo_matrix_translate)
#define cairo_move_to (::gfx::detail::drawingFunctions().fn_cairo_move_to)
#define cairo_new_path (::gfx::detail::drawingFunctions().fn_cairo_new_path)
#define cairo_paint (::gfx::detail::drawingFunctions().fn_cairo_paint)
#define cairo_paint_with_alpha (::gfx::detail::drawingFunctions().fn_cairo_paint_with_alpha)
#define cairo_pattern_create_for_surface (::gfx::detail::drawingFunctions().fn_cairo_pattern_create_for_surface)
#define cairo_pattern_destroy (::gfx::detail::drawingFunctions().fn_cairo_pattern_destroy)
#define cairo_pattern_set_extend (::gfx::detail::drawingFunctions().fn_cairo_pattern_set_extend)
#define cairo_pattern_set_filter (::gfx::detail::drawingFunctions().fn_cairo_pattern_set_filter)
#define cairo_pattern_set_matrix (::gfx::detail::drawingFunctions().fn_cairo_pattern_set_matrix)
#define cairo_pop_group_to_source (::gfx::detail::drawingFunctions().fn_cairo_pop_group_to_source)
#define cairo_push_group (::gfx::detail::drawingFunctions().fn_cairo_push_group)
#define cairo_rectangle (::gfx::detail::drawingFunctions().fn_cairo_rectangle)
#define cairo_restore (::gfx::detail::drawingFunctions().fn_cairo_restore)
#define cairo_rotate (::gfx::detail::drawingFunctions().fn_cairo_rotate)
#define cairo_save (::gfx::detail::drawingFunctions().fn_cairo_save)
#define cairo_scale (::gfx::detail::drawingFunctions().fn_cairo_scale)
#define cairo_set_antialias (::gfx::detail::drawingFunctions().fn_cairo_set_antialias)
#define cairo_set_dash (::gfx::detail::drawingFunctions().fn_cairo_set_dash)
#define cairo_set_fill_rule (::gfx::detail::drawingFunctions().fn_cairo_set_fill_rule)
#define cairo_set_font_options (::gfx::detail::drawingFunctions().fn_cairo_set_font_options)
#define cairo_set_line_cap (::gfx::detail::drawingFunctions().fn_cairo_set_line_cap)
#define cairo_set_line_join (::gfx::detail::drawingFunctions().fn_cairo_set_line_join)
#define cairo_set_line_width (::gfx::detail::drawingFunctions().fn_cairo_set_line_width)
#define cairo_set_matrix (::gfx::detail::drawingFunctions().fn_cairo_set_matrix)
#define cairo_set_miter_limit (::gfx::detail::drawingFunctions().fn_cairo_set_miter_limit)
#define cairo_set_operator (::gfx::detail::drawingFunctions().fn_cairo_set_operator)
#define cairo_set_source (::gfx::detail::drawingFunctions().fn_cairo_set_source)
#define cairo_set_source_rgba (::gfx::detail::drawingFunctions().fn_cairo_set_source_rgba)
#define cairo_set_source_surface (::gfx::detail::drawingFunctions().fn_cairo_set_source_surface)
#define cairo_stroke (::gfx::detail::drawingFunctions().fn_cairo_stroke)
// Destroying a surface goes through the pointer as well, and Cairo runs any destroy callbacks
// attached with cairo_surface_set_user_data at that point.
#define cairo_surface_destroy (::gfx::detail::drawingFunctions().fn_cairo_surface_destroy)
#define cairo_surface_finish (::gfx::detail::drawingFunctions().fn_cairo_surface_finish)
#define cairo_surface_flush (::gfx::detail::drawingFunctions().fn_cairo_surface_flush)
#define cairo_surface_mark_dirty (::gfx::detail::drawingFunctions().fn_cairo_surface_mark_dirty)
#define cairo_surface_reference (::gfx::detail::drawingFunctions().fn_cairo_surface_reference)
// Attaching user data is redirected like the rest, so a surface and its callbacks are handled by
// the same loaded Cairo.
#define cairo_surface_set_user_data (::gfx::detail::drawingFunctions().fn_cairo_surface_set_user_data)
#define cairo_surface_status (::gfx::detail::drawingFunctions().fn_cairo_surface_status)
#define cairo_surface_write_to_png_stream (::gfx::detail::drawingFunctions().fn_cairo_surface_write_to_png_stream)
#define cairo_transform (::gfx::detail::drawingFunctions().fn_cairo_transform)
#define cairo_translate (::gfx::detail::drawingFunctions().fn_cairo_translate)
// g_free and g_list_free are bound from libglib while the object functions come from libgobject,
// as each list entry names them.
#define g_free (::gfx::detail::drawingFunctions().fn_g_free)
#define g_list_free (::gfx::detail::drawingFunctions().fn_g_list_free)
// GObject wraps the function in a macro that keeps the argument's type: the plain function here.
#undef g_object_ref
// Through the pointer, g_object_ref is the plain function, which returns a gpointer; callers that
// need a typed pointer cast it themselves.
#define g_object_ref (::gfx::detail::drawingFunctions().fn_g_object_ref)
#define g_object_unref (::gfx::detail::drawingFunctions().fn_g_object_unref)
// GLib's checked cast macros, such as the one behind PANGO_FC_FONT_MAP, expand to this function
// when cast checks are on, so casts written with those macros also go through the pointer.
#define g_type_check_instance_cast (::gfx::detail::drawingFunctions().fn_g_type_check_instance_cast)
#define g_utf8_validate (::gfx::detail::drawingFunctions().fn_g_utf8_validate)
#define pango_attr_font_desc_new (::gfx::detail::drawingFunctions().fn_pango_attr_font_desc_new)
#define pango_attr_font_features_new (::gfx::detail::drawingFunctions().fn_pango_attr_font_features_new)
#define pango_attr_letter_spacing_new (::gfx::detail::drawingFunctions().fn_pango_attr_letter_spacing_new)
#define pango_attr_list_insert (::gfx::detail::drawingFunctions().fn_pango_attr_list_insert)
#define pango_attr_list_new (::gfx::detail::drawingFunctions().fn_pango_attr_list_new)
#define pango_attr_list_unref (::gfx::detail::drawingFunctions().fn_pango_attr_list_unref)
#define pango_cairo_context_set_font_options (::gfx::detail::drawingFunctions().fn_pango_cairo_context_set_font_options)
#define pango_cairo_context_set_resolution (::gfx::detail::drawingFunctions().fn_pango_cairo_context_set_resolution)
#define pango_cairo_font_map_new (::gfx::detail::drawingFunctions().fn_pango_cairo_font_map_new)
#define pango_cairo_glyph_string_path (::gfx::detail::drawingFunctions().fn_pango_cairo_glyph_string_path)
#define pango_cairo_layout_path (::gfx::detail::drawingFunctions().fn_pango_cairo_layout_path)
#define pango_cairo_show_glyph_string (::gfx::detail::drawingFunctions().fn_pango_cairo_show_glyph_string)
#define pango_cairo_show_layout (::gfx::detail::drawingFunctions().fn_pango_cairo_show_layout)
#define pango_context_set_base_dir (::gfx::detail::drawingFunctions().fn_pango_context_set_base_dir)
#define pango_context_set_language (::gfx::detail::drawingFunctions().fn_pango_context_set_language)
#define pango_context_set_round_glyph_positions \
  (::gfx::detail::drawingFunctions().fn_pango_context_set_round_glyph_positions)
// The fontconfig-backed font map calls are bound from libpangoft2, which exports them, although
// they belong to the drawing group and open with it.
#define pango_fc_font_map_config_changed (::gfx::detail::drawingFunctions().fn_pango_fc_font_map_config_changed)
// Type macros such as PANGO_TYPE_FC_FONT_MAP expand to this getter, so type checks and casts on
// the font map reach it through the pointer.
#define pango_fc_font_map_get_type (::gfx::detail::drawingFunctions().fn_pango_fc_font_map_get_type)
#define pango_fc_font_map_set_config (::gfx::detail::drawingFunctions().fn_pango_fc_font_map_set_config)
#define pango_font_description_free (::gfx::detail::drawingFunctions().fn_pango_font_description_free)
#define pango_font_description_new (::gfx::detail::drawingFunctions().fn_pango_font_description_new)
#define pango_font_description_set_absolute_size \
  (::gfx::detail::drawingFunctions().fn_pango_font_description_set_absolute_size)
#define pango_font_description_set_family (::gfx::detail::drawingFunctions().fn_pango_font_description_set_family)
#define pango_font_description_set_style (::gfx::detail::drawingFunctions().fn_pango_font_description_set_style)
#define pango_font_description_set_weight (::gfx::detail::drawingFunctions().fn_pango_font_description_set_weight)
#define pango_font_family_get_name (::gfx::detail::drawingFunctions().fn_pango_font_family_get_name)
// PANGO_TYPE_FONT and the casts built on it expand to this getter in the same way.
#define pango_font_get_type (::gfx::detail::drawingFunctions().fn_pango_font_get_type)
#define pango_font_map_create_context (::gfx::detail::drawingFunctions().fn_pango_font_map_create_context)
#define pango_font_map_list_families (::gfx::detail::drawingFunctions().fn_pango_font_map_list_families)
#define pango_glyph_string_copy (::gfx::detail::drawingFunctions().fn_pango_glyph_string_copy)
#define pango_glyph_string_extents (::gfx::detail::drawingFunctions().fn_pango_glyph_string_extents)
#define pango_glyph_string_free (::gfx::detail::drawingFunctions().fn_pango_glyph_string_free)
#define pango_glyph_string_get_width (::gfx::detail::drawingFunctions().fn_pango_glyph_string_get_width)
#define pango_glyph_string_new (::gfx::detail::drawingFunctions().fn_pango_glyph_string_new)
#define pango_item_free (::gfx::detail::drawingFunctions().fn_pango_item_free)
// pango_itemize and the shaping calls below are the ones shapeAlone relies on to itemize and shape
// a single character outside a layout.
#define pango_itemize (::gfx::detail::drawingFunctions().fn_pango_itemize)
#define pango_language_from_string (::gfx::detail::drawingFunctions().fn_pango_language_from_string)
#define pango_layout_get_baseline (::gfx::detail::drawingFunctions().fn_pango_layout_get_baseline)
#define pango_layout_get_extents (::gfx::detail::drawingFunctions().fn_pango_layout_get_extents)
#define pango_layout_get_iter (::gfx::detail::drawingFunctions().fn_pango_layout_get_iter)
#define pango_layout_get_line_count (::gfx::detail::drawingFunctions().fn_pango_layout_get_line_count)
#define pango_layout_get_line_readonly (::gfx::detail::drawingFunctions().fn_pango_layout_get_line_readonly)
#define pango_layout_iter_free (::gfx::detail::drawingFunctions().fn_pango_layout_iter_free)
#define pango_layout_iter_get_line_extents (::gfx::detail::drawingFunctions().fn_pango_layout_iter_get_line_extents)
#define pango_layout_iter_get_line_readonly (::gfx::detail::drawingFunctions().fn_pango_layout_iter_get_line_readonly)
#define pango_layout_iter_next_line (::gfx::detail::drawingFunctions().fn_pango_layout_iter_next_line)
#define pango_layout_line_get_extents (::gfx::detail::drawingFunctions().fn_pango_layout_line_get_extents)
// Layout creation and every layout setter are redirected, so a layout built by fonts::newLayout
// runs entirely through bound pointers.
#define pango_layout_new (::gfx::detail::drawingFunctions().fn_pango_layout_new)
#define pango_layout_set_alignment (::gfx::detail::drawingFunctions().fn_pango_layout_set_alignment)
#define pango_layout_set_attributes (::gfx::detail::drawingFunctions().fn_pango_layout_set_attributes)
#define pango_layout_set_ellipsize (::gfx::detail::drawingFunctions().fn_pango_layout_set_ellipsize)
#define pango_layout_set_font_description (::gfx::detail::drawingFunctions().fn_pango_layout_set_font_description)
#define pango_layout_set_height (::gfx::detail::drawingFunctions().fn_pango_layout_set_height)
#define pango_layout_set_justify (::gfx::detail::drawingFunctions().fn_pango_layout_set_justify)
#define pango_layout_set_spacing (::gfx::detail::drawingFunctions().fn_pango_layout_set_spacing)
#define pango_layout_set_text (::gfx::detail::drawingFunctions().fn_pango_layout_set_text)
#define pango_layout_set_width (::gfx::detail::drawingFunctions().fn_pango_layout_set_width)
#define pango_layout_set_wrap (::gfx::detail::drawingFunctions().fn_pango_layout_set_wrap)
#define pango_shape_item (::gfx::detail::drawingFunctions().fn_pango_shape_item)
// This is the last name of the drawing group; the names after it open libjpeg or libstb.
#define pango_shape_with_flags (::gfx::detail::drawingFunctions().fn_pango_shape_with_flags)
// jpeglib.h's jpeg_create_compress macro expands to jpeg_CreateCompress with the library version
// and struct size, so code that uses that macro is redirected through this define too.
#define jpeg_CreateCompress (::gfx::detail::jpegFunctions().fn_jpeg_CreateCompress)
#define jpeg_destroy_compress (::gfx::detail::jpegFunctions().fn_jpeg_destroy_compress)
#define jpeg_finish_compress (::gfx::detail::jpegFunctions().fn_jpeg_finish_compress)
#define jpeg_mem_dest (::gfx::detail::jpegFunctions().fn_jpeg_mem_dest)
#define jpeg_set_defaults (::gfx::detail::jpegFunctions().fn_jpeg_set_defaults)
#define jpeg_set_quality (::gfx::detail::jpegFunctions().fn_jpeg_set_quality)
#define jpeg_start_compress (::gfx::detail::jpegFunctions().fn_jpeg_start_compress)
// libjpeg needs the error manager that jpeg_std_error fills to be in place before
// jpeg_CreateCompress is called. Both sit in one group, so the first of them binds the other as
// well.
#define jpeg_std_error (::gfx::detail::jpegFunctions().fn_jpeg_std_error)
#define jpeg_write_scanlines (::gfx::detail::jpegFunctions().fn_jpeg_write_scanlines)
// stbi_image_free is the release for pixels returned by stbi_load_from_memory.
#define stbi_image_free (::gfx::detail::stbFunctions().fn_stbi_image_free)
// The decoding entry of stb; its first call opens libstb and nothing else.
#define stbi_load_from_memory (::gfx::detail::stbFunctions().fn_stbi_load_from_memory)
