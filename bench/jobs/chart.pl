#!/usr/bin/perl
# chart.pl: the chart scene, drawn through Perl's GD (see chart.rexx).
# Usage: perl chart.pl OUT.png FONT.ttf
use strict;
use warnings;
use GD;

my ($out, $font) = @ARGV;
my ($w, $h, $base, $bars) = (1000, 600, 550, 300);
my $im = GD::Image->new($w, $h);    # a palette image
my $white = $im->colorAllocate(255, 255, 255);
my $black = $im->colorAllocate(0, 0, 0);
my $grey  = $im->colorAllocate(200, 200, 200);
my @fill = map { $im->colorAllocate(40 * $_, 120 + 20 * $_, 220 - 30 * $_) } 0 .. 5;
for my $g (0 .. 10) {
    my $y = $base - $g * 40;
    $im->line(40, $y, $w - 10, $y, $grey);
    $im->string(gdSmallFont, 5, $y - 6, $g * 10, $black);
}
$im->line(40, 50, 40, $base, $black);
$im->line(40, $base, $w - 10, $base, $black);
my (@top, @x);
for my $i (0 .. $bars - 1) {
    my $v = ($i * 37 + 11) % 97;
    $top[$i] = $base - (20 + $v * 4);
    $x[$i] = 42 + $i * 3;
    $im->filledRectangle($x[$i], $top[$i], $x[$i] + 1, $base - 1, $fill[$i % 6]);
    $im->string(gdTinyFont, $x[$i], $top[$i] - 16, $v, $black) if $i % 2 == 0;
}
for my $i (0 .. $bars - 2) {
    $im->line($x[$i], $top[$i] - 5, $x[$i + 1], $top[$i + 1] - 5, $black);
}
for (my $i = 0; $i < $bars; $i += 25) {
    $im->string(gdSmallFont, $x[$i], $base + 6, $i, $black);
}
$im->stringFT($black, $font, 20, 0, 300, 35, 'Chart of 300 bars') or die "stringFT: $@";
open(my $fh, '>', $out) or die "$out: $!";
binmode $fh;
print $fh $im->png;
close $fh;
