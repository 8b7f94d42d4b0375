/* chart.cgi: a bar chart drawn for a web request, through korvid.
   Run by the web server as a CGI program: QUERY_STRING may give the values
   ("values=12,19,3"); the PNG goes to standard output after its header.
   chart.php (PHP's gd) and chart.pl (Perl's GD) draw the same chart with
   the same gd calls in the same order; keep the three in step. */
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
parse value value('QUERY_STRING', , 'ENVIRONMENT') with 'values=' values '&' .
if values = '' then values = '12,19,3,5,2,3,9,15,7,11,4,8'
values = translate(values, ' ', ',')
n = words(values)
w = 640; h = 400; left = 50; base = 360; top = 60
most = 1
do i = 1 to n
  most = max(most, word(values, i))
end
im = GdImageCreate(w, h)
white = GdImageColorAllocate(im, 255, 255, 255)
black = GdImageColorAllocate(im, 0, 0, 0)
grey  = GdImageColorAllocate(im, 210, 210, 210)
do k = 0 to 5
  fill.k = GdImageColorAllocate(im, 40 * k, 120 + 20 * k, 220 - 30 * k)
end
do g = 0 to 4            /* grid lines with their values */
  y = base - g * (base - top) % 4
  call GdImageLine im, left, y, w - 10, y, grey
  call GdImageString im, 'GDFONTSMALL', 5, y - 6, most * g % 4, black
end
call GdImageLine im, left, top, left, base, black
call GdImageLine im, left, base, w - 10, base, black
slot = (w - 10 - left) % n
do i = 1 to n
  v = word(values, i)
  x = left + (i - 1) * slot + 4
  y = base - (base - top) * v % most
  k = i // 6
  call GdImageFilledRectangle im, x, y, x + slot - 8, base - 1, fill.k
  call GdImageString im, 'GDFONTTINY', x, y - 10, v, black
  call GdImageString im, 'GDFONTSMALL', x, base + 6, i, black
end
call GdImageStringTTF im, 'box.', black, font, 16, 0, left, 35, 'Requests per month'
call charout , 'Content-Type: image/png' || '0d0a0d0a'x
call charout , GdImagePngPtr(im)
call GdImageDestroy im
