#!/usr/bin/perl
# chart.pl: the web chart of chart.cgi, drawn through Perl's GD, run as a
# CGI script. Keep it in step with chart.cgi.
use strict;
use warnings;
use GD;

my $font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
my ($list) = ($ENV{QUERY_STRING} // '') =~ /(?:^|&)values=([^&]*)/;
my @values = split /,/, ($list || '12,19,3,5,2,3,9,15,7,11,4,8');
my $n = @values;
my ($w, $h, $left, $base, $top) = (640, 400, 50, 360, 60);
my $most = 1;
for (@values) { $most = $_ if $_ > $most }
my $im = GD::Image->new($w, $h);    # a palette image
my $white = $im->colorAllocate(255, 255, 255);
my $black = $im->colorAllocate(0, 0, 0);
my $grey  = $im->colorAllocate(210, 210, 210);
my @fill = map { $im->colorAllocate(40 * $_, 120 + 20 * $_, 220 - 30 * $_) } 0 .. 5;
for my $g (0 .. 4) {
    my $y = $base - $g * int(($base - $top) / 4);
    $im->line($left, $y, $w - 10, $y, $grey);
    $im->string(gdSmallFont, 5, $y - 6, int($most * $g / 4), $black);
}
$im->line($left, $top, $left, $base, $black);
$im->line($left, $base, $w - 10, $base, $black);
my $slot = int(($w - 10 - $left) / $n);
for my $i (1 .. $n) {
    my $v = $values[$i - 1];
    my $x = $left + ($i - 1) * $slot + 4;
    my $y = $base - int(($base - $top) * $v / $most);
    $im->filledRectangle($x, $y, $x + $slot - 8, $base - 1, $fill[$i % 6]);
    $im->string(gdTinyFont, $x, $y - 10, $v, $black);
    $im->string(gdSmallFont, $x, $base + 6, $i, $black);
}
$im->stringFT($black, $font, 16, 0, $left, 35, 'Requests per month') or die "stringFT: $@";
binmode STDOUT;
print "Content-Type: image/png\r\n\r\n", $im->png;
