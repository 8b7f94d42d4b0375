#!/usr/bin/perl
# small.pl: the short job through Perl's GD (see small.rexx).
use strict;
use warnings;
use GD;
my ($out) = @ARGV;
my $im = GD::Image->new(64, 32);
my $bg = $im->colorAllocate(255, 255, 255);
my $fg = $im->colorAllocate(0, 0, 128);
$im->rectangle(0, 0, 63, 31, $fg);
$im->string(gdSmallFont, 8, 10, 'small', $fg);
open(my $fh, '>', $out) or die "$out: $!";
binmode $fh;
print $fh $im->png;
close $fh;
