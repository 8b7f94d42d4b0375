#!/usr/bin/env korvid
/* chart.cgi: a CGI program that draws a bar chart of the numbers in its
   query string and sends it to the browser as a PNG image.
     http://host/chart.cgi?values=3,7,2,9&title=Visitors
   The web server runs it with the query string in QUERY_STRING (lighttpd:
   cgi.assign = (".cgi" => "/usr/bin/korvid")). Run by hand with a file
   name, it writes the same chart into that file with GdImagePng instead:
     QUERY_STRING='values=3,7,2,9' korvid chart.cgi chart.png */
if RxFuncQuery('GdLoadFuncs') then do  /* plain regina: load the library */
    if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') <> 0 then do
        call lineout 'stderr', 'cannot load libkorvid.so: set REGINA_ADDON_DIR to its directory'
        exit 1
    end
    call GdLoadFuncs
end
parse arg out

/* The query string: name=value pairs joined by &, values URL-encoded. */
values = '4,8,15,16,23,42'; title = 'Chart'
query = value('QUERY_STRING', , 'ENVIRONMENT')
do while query <> ''
    parse var query pair '&' query
    parse var pair name '=' text
    select
        when translate(name) = 'VALUES' then values = decode(text)
        when translate(name) = 'TITLE' then title = left(decode(text), 40)
        otherwise nop
    end
end
values = translate(values, ' ', ',')
do i = 1 to words(values)                      /* numbers only, at most 30 */
    if i > 30 | \datatype(word(values, i), 'W') | word(values, i) < 0 then do
        call lineout 'stderr', 'chart.cgi: values must be whole numbers from 0'
        values = ''
        leave
    end
end

width = 320; height = 200; left = 30; base = height - 20; upper = 30
im = GdImageCreate(width, height)
white = GdImageColorAllocate(im, 255, 255, 255)
ink = GdImageColorAllocate(im, 40, 44, 52)
bar = GdImageColorAllocate(im, 52, 110, 180)
call GdImageString im, 'GDFONTMEDIUMBOLD', left, 8, title, ink
call GdImageLine im, left, upper, left, base, ink
call GdImageLine im, left, base, width - 10, base, ink
n = words(values)
top = 1
do i = 1 to n
    top = max(top, word(values, i))
end
call GdImageString im, 'GDFONTTINY', 4, upper - 4, right(top, 5), ink
if n > 0 then slot = (width - 10 - left) % n
do i = 1 to n
    x = left + (i - 1) * slot + 3
    y = base - (base - upper) * word(values, i) % top
    if y < base then call GdImageFilledRectangle im, x, y, x + slot - 6, base - 1, bar
end

if out <> '' then
    call GdImagePng im, out
else do
    /* The header, a blank line, then the image's bytes unchanged. */
    call charout , 'Content-Type: image/png' || '0d0a'x || '0d0a'x
    call charout , GdImagePngPtr(im)
end
call GdImageDestroy im
exit 0

/* %XX escapes and + as a blank, as browsers send them. */
decode: procedure
    parse arg text
    text = translate(text, ' ', '+')
    out = ''
    do while text <> ''
        parse var text before '%' +1 hex +2 text
        out = out || before
        if datatype(hex, 'X') & length(hex) = 2 then out = out || x2c(hex)
        else if hex <> '' then out = out || '%' || hex
    end
    return out
