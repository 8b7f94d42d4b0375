/* truetype-once.rexx FONT: one TrueType call (measuring only), for what
   the first one costs: it loads FreeType. */
parse arg font
call GdImageStringTTF '', 'box.', 0, font, 12, 0, 0, 0, 'Hello'
