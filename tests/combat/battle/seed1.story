round 1: attacker's commander uses deal
round 1: defender's commander uses deal
round 1: attacker is dealt Squire [101]
round 1: attacker's Squire [101] uses enter
round 1: attacker plays Squire [101] at position 1
round 1: attacker's Squire [101] uses attack on defender's commander
round 1: defender's commander HP 30 → 20
round 2: attacker's commander uses deal
round 2: defender's commander uses deal
round 2: attacker's Squire [101] uses attack on defender's commander
round 2: defender's commander HP 20 → 10
round 3: attacker's commander uses deal
round 3: defender's commander uses deal
round 3: attacker's Squire [101] uses attack on defender's commander
round 3: defender's commander HP 10 → 0
round 3: defender's commander dies
attacker wins in round 3: commander HP 30 : 0, 1 card played, 0 killed
attacker's record: 30 damage to the defender's commander, 0 enemy cards killed, 0 commander skills used
30 random choices drawn from seed 1
